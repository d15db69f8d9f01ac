#include "ui/about.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent) { setObjectName("Form2"); }
