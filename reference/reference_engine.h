// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reply engine's scoring and choice as a plain walk over a linked list of
// separately allocated nodes, one search per word per phrase. Slow on
// purpose: it is the yardstick the fast engine is checked against by the
// tests and measured against by the bench, which both include it from here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/phrase_memory.h"

namespace murlind::reference {

struct Node {
  std::string text;
  std::uint64_t score = 0;
  Node* next = nullptr;
};

class List {
 public:
  // A copy of the memory's list, newest first, with the same counter.
  static List FromMemory(const PhraseMemory& memory) {
    List list;
    list.count = memory.count();
    if (!memory.loaded()) return list;
    for (NodeIndex i = 0; i < memory.size(); ++i) list.PushFront(std::string(memory.text(i)));
    return list;
  }

  void PushFront(std::string text) {
    auto node = std::make_unique<Node>();
    node->text = std::move(text);
    node->next = head;
    head = node.get();
    owned_.push_back(std::move(node));
  }

  Node* head = nullptr;
  Count count = 0;

 private:
  std::vector<std::unique_ptr<Node>> owned_;
};

// True when a node after head holds exactly `input`; head itself is never compared.
inline bool FindPhrase(const List& list, std::string_view input) {
  if (!list.head) return false;
  for (const Node* n = list.head->next; n; n = n->next)
    if (n->text == input) return true;
  return false;
}

// Clears the scores of the front nodes and scores every word against the inner nodes.
inline void ScorePhrases(List& list, std::string_view input) {
  for (Node* n = list.head; n->next; n = n->next) n->score = 0;
  std::string_view rest = input;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    for (Node* n = list.head->next; n && n->next; n = n->next)
      if (!word.empty() && n->text.find(word) != std::string::npos) n->score += word.size();
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  }
}

// The front node left in `reply` by the "score >= best" walk, or null when best stays 0.
inline const Node* ChooseByScore(const List& list) {
  std::uint64_t best = 0;
  const Node* reply = nullptr;
  for (const Node* n = list.head; n->next; n = n->next) {
    if (n->score >= best) {
      best = n->score;
      reply = n;
    }
  }
  return best == 0 ? nullptr : reply;
}

// The node n steps from head.
inline const Node* Walk(const List& list, std::uint64_t steps) {
  const Node* n = list.head;
  for (std::uint64_t i = 0; i < steps; ++i) n = n->next;
  return n;
}

}  // namespace murlind::reference
