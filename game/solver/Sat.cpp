/*
 * Decides clauses by conflict-driven search. Assigned literals go on a trail, propagation extends
 * it from binary clauses, at-most-one groups and watched long clauses, and each conflict is
 * analysed into a learned clause that sends the search back to an earlier level. The optional
 * check callback is asked at each propagation fixpoint and may answer with a clause that the
 * current assignment violates. Variables must exist before clauses use them. A successful Solve
 * leaves its assignment standing, so it can be read and then excluded before the next call; once
 * unsat_ is set, adding and solving fail at once.
 */
#include "game/solver/Sat.hpp"

#include <algorithm>

namespace game::solver {

namespace {

// The Luby sequence 1 1 2 1 1 2 4 1 1 2 ... (i from 0).
long Luby(long i) {
  // Finds the smallest block of length 2^k - 1 that holds i, then descends into its halves until i
  // is the last entry of one. For i = 6 the block is 7 long and i ends it, giving 4; for i = 4 it
  // goes 7, 3, 1 and gives 1.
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

// Multiplied by the Luby value, so the first restarts come after 100, 100 and 200 analysed
// conflicts.
constexpr long kRestartUnit = 100;
constexpr double kVarDecay = 0.95;
constexpr double kClauseDecay = 0.999;
constexpr long kFirstReduce = 2000;  // learned clauses kept before the first clean-up
constexpr long kReduceGrowth = 300;  // and how many more each clean-up after it allows

}  // namespace

void Sat::Reserve(int vars) {
  const auto n = static_cast<std::size_t>(vars);
  for (auto* v : {&levels_, &reasons_, &reasonOther_, &heapPos_, &levelStamp_, &heap_}) v->reserve(n);
  values_.reserve(n);
  seen_.reserve(n);
  phase_.reserve(n);
  activity_.reserve(n);
  watches_.reserve(2 * n);
  binaries_.reserve(2 * n);
  groupsOf_.reserve(2 * n);
}

// Grows every per-variable array by one and every per-literal array by two, so that a variable or
// literal number indexes them directly. A new array of either kind has to be extended here as
// well.
int Sat::NewVar() {
  const int v = static_cast<int>(values_.size());
  values_.push_back(Value::Unset);
  levels_.push_back(0);
  reasons_.push_back(kDecision);
  reasonOther_.push_back(-1);
  seen_.push_back(0);
  phase_.push_back(0);
  activity_.push_back(0);
  heapPos_.push_back(-1);
  levelStamp_.push_back(0);
  watches_.emplace_back();
  watches_.emplace_back();
  binaries_.emplace_back();
  binaries_.emplace_back();
  groupsOf_.emplace_back();
  groupsOf_.emplace_back();
  HeapInsert(v);
  return v;
}

void Sat::SetActivity(int var, double activity) {
  activity_[var] = activity;
  // The new value may be higher or lower, so the entry is tried in both directions; its position
  // is read again because HeapUp may have moved it.
  if (heapPos_[var] >= 0) {
    HeapUp(heapPos_[var]);
    HeapDown(heapPos_[var]);
  }
}

// --- the activity heap ------------------------------------------------------------------------------

void Sat::HeapInsert(int v) {
  if (heapPos_[v] >= 0) return;
  heapPos_[v] = static_cast<int>(heap_.size());
  heap_.push_back(v);
  HeapUp(heapPos_[v]);
}

void Sat::HeapUp(int i) {
  const int v = heap_[i];
  while (i > 0) {
    const int parent = (i - 1) / 2;
    if (activity_[heap_[parent]] >= activity_[v]) break;
    heap_[i] = heap_[parent];
    heapPos_[heap_[i]] = i;
    i = parent;
  }
  heap_[i] = v;
  heapPos_[v] = i;
}

void Sat::HeapDown(int i) {
  const int v = heap_[i];
  const int n = static_cast<int>(heap_.size());
  for (;;) {
    int child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && activity_[heap_[child + 1]] > activity_[heap_[child]]) ++child;
    if (activity_[heap_[child]] <= activity_[v]) break;
    heap_[i] = heap_[child];
    heapPos_[heap_[i]] = i;
    i = child;
  }
  heap_[i] = v;
  heapPos_[v] = i;
}

int Sat::HeapPop() {
  const int top = heap_[0];
  // Cleared before the last entry moves up, so that popping the only entry leaves the variable
  // marked as absent.
  heapPos_[top] = -1;
  const int last = heap_.back();
  heap_.pop_back();
  if (!heap_.empty()) {
    heap_[0] = last;
    heapPos_[last] = 0;
    HeapDown(0);
  }
  return top;
}

void Sat::BumpVar(int v) {
  // Activities and the increment shrink by the same factor, which keeps their order, so the heap
  // needs no rebuild. A bump only raises a value, so moving up is enough.
  if ((activity_[v] += varInc_) > 1e100) {
    for (double& a : activity_) a *= 1e-100;
    varInc_ *= 1e-100;
  }
  if (heapPos_[v] >= 0) HeapUp(heapPos_[v]);
}

void Sat::BumpClause(Clause& c) {
  if ((c.activity += clauseInc_) > 1e20) {
    for (Clause& d : clauses_)
      if (d.learnt) d.activity *= 1e-20;
    clauseInc_ *= 1e-20;
  }
}

Lit Sat::PickBranch() {
  // Assigned variables are not removed from the heap when they get a value; they are dropped here,
  // and Backtrack puts them back. The low bit of the phase picks the sign. -1 means that every
  // variable has a value.
  while (!heap_.empty()) {
    const int v = HeapPop();
    if (values_[v] == Value::Unset) return (phase_[v] & 1) ? Pos(v) : Neg(v);
  }
  return -1;
}

// --- clauses and propagation ------------------------------------------------------------------------

bool Sat::Enqueue(Lit l, int reason, Lit other) {
  // A literal that is already true keeps its first reason and level. A false one is refused with
  // nothing changed, and the caller has to deal with it.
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

// Stores a clause of at least two literals and watches the first two, each watch carrying the
// other literal as its blocker. The caller must order the literals so that these two are the right
// ones to watch; no value is checked here.
int Sat::Attach(std::vector<Lit> lits, bool learnt, int lbd) {
  int index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<int>(clauses_.size());
    clauses_.emplace_back();
  }
  watches_[lits[0]].push_back({index, lits[1]});
  watches_[lits[1]].push_back({index, lits[0]});
  Clause& c = clauses_[index];
  c.lits = std::move(lits);
  c.learnt = learnt;
  c.deleted = false;
  c.lbd = lbd;
  c.activity = 0;
  if (learnt) {
    ++learntCount_;
    BumpClause(c);
  }
  return index;
}

bool Sat::AddBinary(Lit a, Lit b) {
  if (unsat_) return false;
  // Only two distinct, unset variables at the root can be stored directly. The remaining cases
  // need AddClause to simplify or to backtrack.
  if (DecisionLevel() > 0 || a == b || a == Not(b) || ValueOf(a) != Value::Unset ||
      ValueOf(b) != Value::Unset)
    return AddClause({a, b});
  // binaries_[p] lists what follows once p is true, so "a or b" is entered under not a and under
  // not b.
  binaries_[Not(a)].push_back(b);
  binaries_[Not(b)].push_back(a);
  return true;
}

bool Sat::AddAtMostOne(const std::vector<Lit>& lits) {
  if (unsat_) return false;
  if (lits.size() < 2) return true;
  if (lits.size() == 2) return AddBinary(Not(lits[0]), Not(lits[1]));
  Backtrack(0);
  // The group is kept as one list instead of a clause per pair; 20 literals would need 190 of
  // those.
  const int group = static_cast<int>(atMostOne_.size());
  atMostOne_.push_back(lits);
  Lit holds = -1;
  for (Lit l : lits) {
    groupsOf_[l].push_back(group);
    if (ValueOf(l) != Value::True) continue;
    if (holds != -1) {
      unsat_ = true;
      return false;
    }
    holds = l;
  }
  // A literal that was true before the group existed has already left the propagation queue, so
  // its consequences must be entered by hand.
  if (holds != -1) {
    for (Lit l : lits)
      if (l != holds) Enqueue(Not(l), kDecision);
    if (!Propagate()) unsat_ = true;
  }
  return !unsat_;
}

bool Sat::AddClause(std::vector<Lit> clause) {
  if (unsat_) return false;
  // Simplifying by current values is only valid at the root, where they are permanent; a literal
  // false under some decision could become true later.
  Backtrack(0);
  // Sorting puts duplicates, and the two literals of one variable, side by side, which the checks
  // below rely on.
  std::sort(clause.begin(), clause.end());
  clause.erase(std::unique(clause.begin(), clause.end()), clause.end());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    if (i + 1 < clause.size() && clause[i + 1] == Not(clause[i])) return true;  // x or not x
    Value v = ValueOf(clause[i]);
    if (v == Value::True) return true;
    if (v == Value::Unset) clause[kept++] = clause[i];
  }
  clause.resize(kept);
  if (clause.empty()) {
    unsat_ = true;
    return false;
  }
  if (clause.size() == 1) {
    Enqueue(clause[0], kDecision);
    if (!Propagate()) unsat_ = true;
    return !unsat_;
  }
  if (clause.size() == 2) {
    binaries_[Not(clause[0])].push_back(clause[1]);
    binaries_[Not(clause[1])].push_back(clause[0]);
    return true;
  }
  Attach(std::move(clause), false, 0);
  return true;
}

// Adds a clause that the standing assignment violates while undoing as little of it as possible,
// so the next Solve goes on from nearby. If any literal isn't false, it falls back to AddClause,
// which returns to the root.
bool Sat::AddClauseAgainstAnswer(std::vector<Lit> clause) {
  if (unsat_) return false;
  std::sort(clause.begin(), clause.end());
  clause.erase(std::unique(clause.begin(), clause.end()), clause.end());
  for (Lit l : clause)
    if (ValueOf(l) != Value::False) return AddClause(std::move(clause));
  // Literals false at the root stay false; the highest levels go first (the two watched).
  clause.erase(std::remove_if(clause.begin(), clause.end(), [&](Lit l) { return levels_[VarOf(l)] == 0; }),
               clause.end());
  if (clause.empty()) {
    unsat_ = true;
    return false;
  }
  std::sort(clause.begin(), clause.end(),
            [&](Lit a, Lit b) { return levels_[VarOf(a)] > levels_[VarOf(b)]; });
  if (clause.size() == 1) {
    Backtrack(0);
    Enqueue(clause[0], kDecision);
    if (!Propagate()) unsat_ = true;
    return !unsat_;
  }
  // With levels 7, 4, 2 the search returns to level 4 and the first literal is forced. With 7, 7,
  // 2 it returns to level 6, where both leading literals are open and nothing is forced. What is
  // enqueued waits for the propagation at the start of Solve.
  const int top = levels_[VarOf(clause[0])];
  const int second = levels_[VarOf(clause[1])];
  // Where the clause first asserts its top literal, or (two literals at the top level) where both of
  // them are open again.
  Backtrack(second < top ? second : top - 1);
  if (clause.size() == 2) {
    binaries_[Not(clause[0])].push_back(clause[1]);
    binaries_[Not(clause[1])].push_back(clause[0]);
    if (second < top) Enqueue(clause[0], kBinary, clause[1]);
    return true;
  }
  const int ci = Attach(std::move(clause), false, 0);
  if (second < top) Enqueue(clauses_[ci].lits[0], ci);
  return true;
}

// Works through the trail until nothing more follows. On failure conflict_ holds a clause whose
// literals are all false, and the rest of the queue is skipped because the callers either
// backtrack or declare the problem unsatisfiable.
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
    // One true member forces the others false. The reason is recorded as the binary clause "not
    // other or not p", so Analyze needs no special case for groups.
    for (int group : groupsOf_[p]) {
      for (Lit other : atMostOne_[group]) {
        if (other == p) continue;
        const Value v = ValueOf(other);
        if (v == Value::False) continue;
        if (v == Value::True) {
          conflict_.assign({Not(other), falsified});
          head_ = trail_.size();
          return false;
        }
        Enqueue(Not(other), kBinary, falsified);
        ++stats_.propagations;
      }
    }
    // Only clauses watching the literal that just became false can turn unit or conflicting. The
    // list is compacted in place: i reads, j writes the watches that stay.
    std::vector<Watch>& ws = watches_[falsified];
    std::size_t i = 0, j = 0;
    const std::size_t n = ws.size();
    while (i < n) {
      const Watch w = ws[i++];
      if (ValueOf(w.blocker) == Value::True) {
        ws[j++] = w;
        continue;
      }
      Clause& c = clauses_[w.clause];
      Lit* lits = c.lits.data();
      const std::size_t size = c.lits.size();
      // Puts the falsified literal second, so that a literal implied by a clause is at index 0.
      // ReasonLits, Analyze and Locked depend on that.
      if (lits[0] == falsified) std::swap(lits[0], lits[1]);
      const Lit first = lits[0];
      if (first != w.blocker && ValueOf(first) == Value::True) {
        ws[j++] = {w.clause, first};
        continue;
      }
      bool moved = false;
      for (std::size_t k = 2; k < size; ++k) {
        if (ValueOf(lits[k]) != Value::False) {
          std::swap(lits[1], lits[k]);
          // The new watch isn't false, so it can't be the falsified literal; the push goes to
          // another list and leaves ws valid.
          watches_[lits[1]].push_back({w.clause, first});
          moved = true;
          break;
        }
      }
      if (moved) continue;
      ws[j++] = {w.clause, first};
      // The watches not yet visited are moved down before the list is cut, or their clauses would
      // no longer be watched.
      if (ValueOf(first) == Value::False) {
        while (i < n) ws[j++] = ws[i++];
        ws.resize(j);
        head_ = trail_.size();
        conflict_.assign(c.lits.begin(), c.lits.end());
        return false;
      }
      Enqueue(first, w.clause);
      ++stats_.propagations;
    }
    ws.resize(j);
  }
  return true;
}

// --- learning ---------------------------------------------------------------------------------------

const Lit* Sat::ReasonLits(int var, std::size_t& size) {
  // Binary reasons have no clause object, so one is built in a scratch array, implied literal
  // first. The next binary reason overwrites it, so the pointer must be used up before another
  // call. The variable must have a reason, not be a decision.
  if (reasons_[var] == kBinary) {
    binaryScratch_[0] = values_[var] == Value::True ? Pos(var) : Neg(var);
    binaryScratch_[1] = reasonOther_[var];
    size = 2;
    return binaryScratch_;
  }
  Clause& c = clauses_[reasons_[var]];
  if (c.learnt) BumpClause(c);
  size = c.lits.size();
  return c.lits.data();
}

int Sat::ComputeLbd(const std::vector<Lit>& lits) {
  // A fresh stamp marks the levels already counted without clearing the array. Levels 5, 5, 3 give
  // 2.
  ++stamp_;
  int count = 0;
  for (Lit l : lits) {
    const int level = levels_[VarOf(l)];
    if (static_cast<std::size_t>(level) >= levelStamp_.size()) levelStamp_.resize(level + 1, 0);
    if (levelStamp_[level] != stamp_) {
      levelStamp_[level] = stamp_;
      ++count;
    }
  }
  return count;
}

// Walks the trail backwards from the conflict, replacing literals of the current level by their
// reasons until one is left. Its negation becomes learnt[0], the literal that is forced after
// backtracking. The conflict must contain a literal of the current level.
void Sat::Analyze(std::vector<Lit>& learnt, int& backLevel) {
  learnt.assign(1, 0);
  int pathCount = 0;
  Lit p = -1;
  int index = static_cast<int>(trail_.size()) - 1;
  const Lit* reason = conflict_.data();
  std::size_t reasonSize = conflict_.size();
  for (;;) {
    // A reason starts with the literal it implied, which is being replaced, so it is skipped; the
    // conflict clause is read whole. pathCount is the number of marked current-level literals
    // still to be visited.
    for (std::size_t k = (p == -1 ? 0 : 1); k < reasonSize; ++k) {
      const int v = VarOf(reason[k]);
      if (seen_[v] || levels_[v] == 0) continue;
      seen_[v] = 1;
      BumpVar(v);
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
    reason = ReasonLits(v, reasonSize);  // p first
  }
  learnt[0] = Not(p);

  // Minimisation: a literal whose reason is made of the clause's other literals (recursively) adds
  // nothing.
  unsigned abstractLevels = 0;
  // A quick filter: a literal from a level the clause doesn't touch can't be redundant. Levels 32
  // apart share a bit, which only costs a longer search, since decisions outside the clause still
  // stop it.
  for (std::size_t k = 1; k < learnt.size(); ++k) abstractLevels |= 1u << (levels_[VarOf(learnt[k])] & 31);
  // Redundant literals stay marked until every one has been judged, then all marks go.
  minimiseClear_.clear();
  minimiseKept_.assign(1, learnt[0]);
  for (std::size_t k = 1; k < learnt.size(); ++k) {
    const int v = VarOf(learnt[k]);
    if (reasons_[v] == kDecision || !Redundant(learnt[k], abstractLevels)) minimiseKept_.push_back(learnt[k]);
  }
  stats_.minimisedLits += static_cast<long>(learnt.size() - minimiseKept_.size());
  for (std::size_t k = 1; k < learnt.size(); ++k) seen_[VarOf(learnt[k])] = 0;
  for (int v : minimiseClear_) seen_[v] = 0;
  learnt.swap(minimiseKept_);

  // The highest remaining level goes to index 1 to be watched, as that literal is the first to
  // open again on a later backtrack. A single literal leaves the level at 0.
  backLevel = 0;
  if (learnt.size() > 1) {
    std::size_t best = 1;
    for (std::size_t k = 2; k < learnt.size(); ++k)
      if (levels_[VarOf(learnt[k])] > levels_[VarOf(learnt[best])]) best = k;
    std::swap(learnt[1], learnt[best]);
    backLevel = levels_[VarOf(learnt[1])];
  }
}

// Follows the reasons of l with an explicit stack and succeeds when every path ends in marked
// literals or root facts. Marks of a success stay and shorten later calls; a failure removes only
// the marks this call made.
bool Sat::Redundant(Lit l, unsigned abstractLevels) {
  minimiseStack_.assign(1, VarOf(l));
  const std::size_t top = minimiseClear_.size();
  while (!minimiseStack_.empty()) {
    const int v = minimiseStack_.back();
    minimiseStack_.pop_back();
    std::size_t size = 0;
    const Lit* lits = ReasonLits(v, size);
    for (std::size_t k = 1; k < size; ++k) {
      const int u = VarOf(lits[k]);
      if (seen_[u] || levels_[u] == 0) continue;
      if (reasons_[u] != kDecision && (abstractLevels & (1u << (levels_[u] & 31)))) {
        seen_[u] = 1;
        minimiseStack_.push_back(u);
        minimiseClear_.push_back(u);
        continue;
      }
      for (std::size_t i = top; i < minimiseClear_.size(); ++i) seen_[minimiseClear_[i]] = 0;
      minimiseClear_.resize(top);
      return false;
    }
  }
  return true;
}

void Sat::Backtrack(int level) {
  if (DecisionLevel() <= level) return;
  // trailLimits_[level] is the trail length at which the next level began, so everything from
  // there on is undone.
  const std::size_t keep = static_cast<std::size_t>(trailLimits_[level]);
  for (std::size_t i = trail_.size(); i > keep; --i) {
    const Lit l = trail_[i - 1];
    const int v = VarOf(l);
    // Remembers the last sign for the next decision. Phases of 2 and above are left alone, so they
    // keep their preferred sign.
    if (phase_[v] < 2) phase_[v] = (l & 1) ? 0 : 1;
    values_[v] = Value::Unset;
    reasons_[v] = kDecision;
    HeapInsert(v);
  }
  trail_.resize(keep);
  trailLimits_.resize(level);
  // What stays on the trail had been propagated before the next decision was made, so it isn't
  // queued again.
  head_ = trail_.size();
}

// True while the clause is the reason for its first literal. Dropping it then would leave reasons_
// pointing at a slot that another clause may take.
bool Sat::Locked(int ci) const {
  const Lit first = clauses_[ci].lits[0];
  return reasons_[VarOf(first)] == ci && ValueOf(first) == Value::True;
}

void Sat::ReduceLearnts() {
  std::vector<int> learnts;
  for (int ci = 0; ci < static_cast<int>(clauses_.size()); ++ci)
    if (clauses_[ci].learnt && !clauses_[ci].deleted) learnts.push_back(ci);
  // Worst first: spanning many levels, then least used lately.
  std::sort(learnts.begin(), learnts.end(), [&](int a, int b) {
    const Clause &x = clauses_[a], &y = clauses_[b];
    if (x.lbd != y.lbd) return x.lbd > y.lbd;
    return x.activity < y.activity;
  });
  const std::size_t drop = learnts.size() / 2;
  for (std::size_t k = 0; k < drop; ++k) {
    Clause& c = clauses_[learnts[k]];
    // Clauses spanning at most two levels and those in use as reasons survive even in the worse
    // half, so fewer than half may go.
    if (c.lbd <= 2 || Locked(learnts[k])) continue;
    c.deleted = true;
    // Keeps the emptied slot from being collected as a learned clause in a later clean-up, once
    // its deleted mark is gone.
    c.learnt = false;
    c.lits.clear();
    c.lits.shrink_to_fit();
    --learntCount_;
    ++stats_.deleted;
    freeSlots_.push_back(learnts[k]);
  }
  for (std::vector<Watch>& ws : watches_)
    ws.erase(std::remove_if(ws.begin(), ws.end(), [&](const Watch& w) { return clauses_[w.clause].deleted; }),
             ws.end());
  // The freed slots can be reused now that nothing watches them.
  for (int ci : freeSlots_) clauses_[ci].deleted = false;
}

// Stores a clause and forces its first literal. The caller must have backtracked to where that
// literal is open and the others are false. Two-literal clauses go into the binary lists, which
// ReduceLearnts doesn't touch.
void Sat::Learn(std::vector<Lit> lits) {
  ++stats_.learned;
  if (lits.size() == 1) {
    Enqueue(lits[0], kDecision);
    return;
  }
  if (lits.size() == 2) {
    binaries_[Not(lits[0])].push_back(lits[1]);
    binaries_[Not(lits[1])].push_back(lits[0]);
    Enqueue(lits[0], kBinary, lits[1]);
    return;
  }
  // Must come before the literal is enqueued: Backtrack leaves old levels in place, so levels 9,
  // 4, 4 still count as 2; afterwards the first would read 4.
  const int lbd = ComputeLbd(lits);
  const int ci = Attach(std::move(lits), true, lbd);
  Enqueue(clauses_[ci].lits[0], ci);
}

// Takes a clause violated by the current assignment. True means conflict_ is ready for Analyze;
// false means either that unsat_ is set or that the clause has already forced a literal after
// backtracking. Levels 6, 3, 2 return to 3 and force the first literal; 6, 6, 2 need analysis.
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
    Learn(std::move(clause));
    return false;
  }
  // The clause may not mention the deepest level, while Analyze expects literals of the current
  // one, so the levels above its highest are undone first.
  Backtrack(top);
  conflict_ = clause;
  if (clause.size() == 2) {
    binaries_[Not(clause[0])].push_back(clause[1]);
    binaries_[Not(clause[1])].push_back(clause[0]);
  } else {
    const int lbd = ComputeLbd(clause);
    Attach(std::move(clause), true, lbd);
  }
  return true;
}

bool Sat::Solve(long conflictBudget) {
  exhausted_ = false;
  if (unsat_) return false;
  long restartIndex = 0;
  long untilRestart = Luby(restartIndex) * kRestartUnit;
  long budget = conflictBudget;
  // Set only on the first call, so the limit reached by growth carries over to later calls.
  if (maxLearnts_ == 0) maxLearnts_ = kFirstReduce;
  std::vector<Lit> learnt;
  for (;;) {
    bool conflict = !Propagate();
    // The callback is asked only when propagation found no conflict, so it sees a settled
    // assignment. An empty clause means it has no objection.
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
      // A conflict without any decision holds for good, so later calls fail as well.
      if (DecisionLevel() == 0) {
        unsat_ = true;
        return false;
      }
      int backLevel = 0;
      Analyze(learnt, backLevel);
      Backtrack(backLevel);
      Learn(learnt);
      // Raising the increment has the same effect on the order as shrinking all activities,
      // without visiting them: each new variable bump weighs about 5 % more than the one before.
      varInc_ /= kVarDecay;
      clauseInc_ /= kClauseDecay;
      --untilRestart;
      // A budget of 5 gives up on the sixth analysed conflict, and 0 on the first. Theory clauses
      // that force a literal directly don't count. exhausted_ tells this false from a proof that
      // no answer exists.
      if (budget >= 0 && --budget < 0) {
        exhausted_ = true;
        Backtrack(0);
        return false;
      }
      continue;
    }
    // Returning to the root keeps the learned clauses, activities and phases, so the search
    // resumes with what it has gathered.
    if (untilRestart <= 0) {
      ++stats_.restarts;
      untilRestart = Luby(++restartIndex) * kRestartUnit;
      Backtrack(0);
      continue;
    }
    // Assigned literals are subtracted as an allowance for clauses in use as reasons: 2050 learned
    // with 60 on the trail is 1990, still under the first limit.
    if (learntCount_ - static_cast<long>(trail_.size()) >= maxLearnts_) {
      ReduceLearnts();
      maxLearnts_ += kReduceGrowth;
    }
    const Lit next = PickBranch();
    // Every variable is set and the check had no objection. The levels are left standing for the
    // caller and for AddClauseAgainstAnswer.
    if (next == -1) return true;
    ++stats_.decisions;
    // The new level must open before the literal is enqueued, so that the decision belongs to it
    // and is undone with it.
    trailLimits_.push_back(static_cast<int>(trail_.size()));
    Enqueue(next, kDecision);
  }
}

}  // namespace game::solver
