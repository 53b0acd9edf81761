#include "game/solver/Sat.hpp"

#include <algorithm>

namespace game::solver {

namespace {

// The Luby sequence 1 1 2 1 1 2 4 1 1 2 ... (i from 0).
long Luby(long i) {
  long size = 1, seq = 0;
  while (size < i + 1) {
    ++seq;
    size = 2 * size + 1;
  }
  long x = i;
  while (size - 1 != x) {
    size = (size - 1) >> 1;
    --seq;
    x = x % size;
  }
  return 1L << seq;
}

constexpr long kRestartUnit = 64;

}  // namespace

int Sat::NewVar() {
  values_.push_back(Value::Unset);
  levels_.push_back(0);
  reasons_.push_back(kDecision);
  reasonOther_.push_back(-1);
  seen_.push_back(0);
  watches_.emplace_back();
  watches_.emplace_back();
  binaries_.emplace_back();
  binaries_.emplace_back();
  return static_cast<int>(values_.size()) - 1;
}

bool Sat::Enqueue(Lit l, int reason, Lit other) {
  Value v = ValueOf(l);
  if (v == Value::False) return false;
  if (v == Value::True) return true;
  const int var = VarOf(l);
  values_[var] = (l & 1) ? Value::False : Value::True;
  levels_[var] = DecisionLevel();
  reasons_[var] = reason;
  reasonOther_[var] = other;
  trail_.push_back(l);
  return true;
}

int Sat::Attach(std::vector<Lit> lits, bool learnt) {
  const int index = static_cast<int>(clauses_.size());
  watches_[lits[0]].push_back(index);
  watches_[lits[1]].push_back(index);
  clauses_.push_back({std::move(lits), learnt});
  return index;
}

bool Sat::AddBinary(Lit a, Lit b) {
  if (unsat_) return false;
  if (DecisionLevel() > 0 || a == b || a == Not(b) || ValueOf(a) != Value::Unset ||
      ValueOf(b) != Value::Unset)
    return AddClause({a, b});
  binaries_[Not(a)].push_back(b);
  binaries_[Not(b)].push_back(a);
  return true;
}

bool Sat::AddClause(std::vector<Lit> clause) {
  if (unsat_) return false;
  Backtrack(0);
  std::sort(clause.begin(), clause.end());
  clause.erase(std::unique(clause.begin(), clause.end()), clause.end());
  std::vector<Lit> kept;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    if (i + 1 < clause.size() && clause[i + 1] == Not(clause[i])) return true;  // x or not x
    Value v = ValueOf(clause[i]);
    if (v == Value::True) return true;
    if (v == Value::Unset) kept.push_back(clause[i]);
  }
  if (kept.empty()) {
    unsat_ = true;
    return false;
  }
  if (kept.size() == 1) {
    Enqueue(kept[0], kDecision);
    if (!Propagate()) unsat_ = true;
    return !unsat_;
  }
  if (kept.size() == 2) {
    binaries_[Not(kept[0])].push_back(kept[1]);
    binaries_[Not(kept[1])].push_back(kept[0]);
    return true;
  }
  Attach(std::move(kept), false);
  return true;
}

bool Sat::Propagate() {
  while (head_ < trail_.size()) {
    const Lit p = trail_[head_++];
    const Lit falsified = Not(p);
    for (Lit implied : binaries_[p]) {
      const Value v = ValueOf(implied);
      if (v == Value::True) continue;
      if (v == Value::False) {
        conflict_.assign({implied, falsified});
        head_ = trail_.size();
        return false;
      }
      Enqueue(implied, kBinary, falsified);
      ++stats_.propagations;
    }
    std::vector<int>& ws = watches_[falsified];
    std::size_t i = 0, j = 0;
    while (i < ws.size()) {
      const int ci = ws[i++];
      std::vector<Lit>& lits = clauses_[ci].lits;
      if (lits[0] == falsified) std::swap(lits[0], lits[1]);
      if (ValueOf(lits[0]) == Value::True) {
        ws[j++] = ci;
        continue;
      }
      bool moved = false;
      for (std::size_t k = 2; k < lits.size(); ++k) {
        if (ValueOf(lits[k]) != Value::False) {
          std::swap(lits[1], lits[k]);
          watches_[lits[1]].push_back(ci);
          moved = true;
          break;
        }
      }
      if (moved) continue;
      ws[j++] = ci;
      if (ValueOf(lits[0]) == Value::False) {
        while (i < ws.size()) ws[j++] = ws[i++];
        ws.resize(j);
        head_ = trail_.size();
        conflict_ = lits;
        return false;
      }
      Enqueue(lits[0], ci);
      ++stats_.propagations;
    }
    ws.resize(j);
  }
  return true;
}

void Sat::Analyze(std::vector<Lit>& learnt, int& backLevel) {
  learnt.assign(1, 0);
  int pathCount = 0;
  Lit p = -1;
  int index = static_cast<int>(trail_.size()) - 1;
  std::vector<Lit> reason = conflict_;
  for (;;) {
    for (std::size_t k = (p == -1 ? 0 : 1); k < reason.size(); ++k) {
      const int v = VarOf(reason[k]);
      if (seen_[v] || levels_[v] == 0) continue;
      seen_[v] = 1;
      if (levels_[v] == DecisionLevel()) {
        ++pathCount;
      } else {
        learnt.push_back(reason[k]);
      }
    }
    while (!seen_[VarOf(trail_[index])]) --index;
    p = trail_[index--];
    const int v = VarOf(p);
    seen_[v] = 0;
    if (--pathCount <= 0) break;
    // The clause that implied p, with p first.
    if (reasons_[v] == kBinary) {
      reason.assign({p, reasonOther_[v]});
    } else {
      reason = clauses_[reasons_[v]].lits;
    }
  }
  learnt[0] = Not(p);
  for (std::size_t k = 1; k < learnt.size(); ++k) seen_[VarOf(learnt[k])] = 0;

  backLevel = 0;
  if (learnt.size() > 1) {
    std::size_t best = 1;
    for (std::size_t k = 2; k < learnt.size(); ++k)
      if (levels_[VarOf(learnt[k])] > levels_[VarOf(learnt[best])]) best = k;
    std::swap(learnt[1], learnt[best]);
    backLevel = levels_[VarOf(learnt[1])];
  }
}

void Sat::Backtrack(int level) {
  if (DecisionLevel() <= level) return;
  const std::size_t keep = static_cast<std::size_t>(trailLimits_[level]);
  for (std::size_t i = trail_.size(); i > keep; --i) {
    const int v = VarOf(trail_[i - 1]);
    values_[v] = Value::Unset;
    reasons_[v] = kDecision;
  }
  trail_.resize(keep);
  trailLimits_.resize(level);
  head_ = trail_.size();
}

bool Sat::TheoryConflict(std::vector<Lit> clause) {
  ++stats_.theoryConflicts;
  // Literals false at the root can never help; the highest levels go first.
  clause.erase(std::remove_if(clause.begin(), clause.end(), [&](Lit l) { return levels_[VarOf(l)] == 0; }),
               clause.end());
  std::sort(clause.begin(), clause.end(),
            [&](Lit a, Lit b) { return levels_[VarOf(a)] > levels_[VarOf(b)]; });
  if (clause.empty()) {
    unsat_ = true;
    return false;
  }
  const int top = levels_[VarOf(clause[0])];
  if (clause.size() == 1) {
    Backtrack(0);
    Enqueue(clause[0], kDecision);
    return false;
  }
  const int second = levels_[VarOf(clause[1])];
  if (second < top) {
    Backtrack(second);
    const int ci = Attach(std::move(clause), true);
    Enqueue(clauses_[ci].lits[0], ci);
    return false;
  }
  Backtrack(top);
  conflict_ = clause;
  Attach(std::move(clause), true);
  return true;
}

bool Sat::Solve(long conflictBudget) {
  exhausted_ = false;
  if (unsat_) return false;
  long restartIndex = 0;
  long untilRestart = Luby(restartIndex) * kRestartUnit;
  long budget = conflictBudget;
  std::vector<Lit> learnt;
  for (;;) {
    bool conflict = !Propagate();
    if (!conflict && check) {
      std::vector<Lit> clause = check(*this);
      if (!clause.empty()) {
        conflict = TheoryConflict(std::move(clause));
        if (unsat_) return false;
        if (!conflict) {
          ++stats_.conflicts;
          continue;  // asserting: propagate what it implies
        }
      }
    }
    if (conflict) {
      ++stats_.conflicts;
      if (DecisionLevel() == 0) {
        unsat_ = true;
        return false;
      }
      int backLevel = 0;
      Analyze(learnt, backLevel);
      Backtrack(backLevel);
      if (learnt.size() == 1) {
        Enqueue(learnt[0], kDecision);
      } else {
        const int ci = Attach(learnt, true);
        Enqueue(learnt[0], ci);
      }
      ++stats_.learned;
      --untilRestart;
      if (budget >= 0 && --budget < 0) {
        exhausted_ = true;
        Backtrack(0);
        return false;
      }
      continue;
    }
    if (untilRestart <= 0) {
      ++stats_.restarts;
      untilRestart = Luby(++restartIndex) * kRestartUnit;
      Backtrack(0);
      continue;
    }
    Lit next = decide ? decide(*this) : -1;
    if (next == -1) {
      for (int v = 0; v < VarCount(); ++v) {
        if (values_[v] == Value::Unset) {
          next = Neg(v);
          break;
        }
      }
    }
    if (next == -1) return true;
    ++stats_.decisions;
    trailLimits_.push_back(static_cast<int>(trail_.size()));
    Enqueue(next, kDecision);
  }
}

}  // namespace game::solver
