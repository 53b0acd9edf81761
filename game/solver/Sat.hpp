#pragma once
// A small conflict-driven clause-learning search over Boolean variables, the engine under the level
// solver: unit propagation with two watched literals (two-literal clauses and at-most-one groups kept
// apart), first-unique-
// implication-point learning with clause minimisation and backjumping, an activity-ordered choice of the
// next variable (the variables of recent conflicts first, with decay) that keeps each variable's last
// value, restarts on the Luby sequence, and a learned-clause store that drops its least useful half from
// time to time (by the number of decision levels a clause spans, then by recent use). A hook lets the
// level solver add reasoning of its own: a check at every propagation fixpoint that may return a conflict
// clause.
#include <cstdint>
#include <functional>
#include <vector>

namespace game::solver {

// A literal: variable v is 2v (true) or 2v+1 (false).
using Lit = int;
inline Lit Pos(int v) { return 2 * v; }
inline Lit Neg(int v) { return 2 * v + 1; }
inline Lit Not(Lit l) { return l ^ 1; }
inline int VarOf(Lit l) { return l >> 1; }

enum class Value : std::int8_t { False = 0, True = 1, Unset = 2 };

struct SatStats {
  long decisions = 0;
  long conflicts = 0;
  long propagations = 0;
  long learned = 0;
  long restarts = 0;
  long theoryConflicts = 0;  // conflicts found by the level solver's own check
  long deleted = 0;          // learned clauses dropped by the clean-ups
  long minimisedLits = 0;    // literals minimisation removed from learned clauses
};

class Sat {
 public:
  int NewVar();
  // Makes room for this many variables in all, so that making them moves nothing.
  void Reserve(int vars);
  int VarCount() const { return static_cast<int>(values_.size()); }
  // Adds a clause at the root. False when it leaves the problem unsatisfiable.
  bool AddClause(std::vector<Lit> clause);
  // The same for two literals, without building a clause.
  bool AddBinary(Lit a, Lit b);
  // At most one of `lits` is true, at the root: kept as one group rather than a two-literal clause per
  // pair, and propagated as those clauses would be. False when it leaves the problem unsatisfiable.
  bool AddAtMostOne(const std::vector<Lit>& lits);

  Value ValueOf(Lit l) const {
    Value v = values_[VarOf(l)];
    if (v == Value::Unset) return v;
    return static_cast<Value>(static_cast<int>(v) ^ (l & 1));
  }
  int LevelOf(int var) const { return levels_[var]; }
  int DecisionLevel() const { return static_cast<int>(trailLimits_.size()); }

  // The value a variable is first tried with (false unless told); afterwards it keeps its last one,
  // unless `always`: then every decision on it tries `value` first.
  void SetPhase(int var, bool value, bool always = false) {
    phase_[var] = static_cast<char>((value ? 1 : 0) | (always ? 2 : 0));
  }
  // Raises a variable's starting activity, so that it is decided before the ones left at zero.
  void SetActivity(int var, double activity);

  // Runs at every propagation fixpoint without conflict. It may return a clause whose literals are all
  // false now (the search learns from it), or an empty vector when all is well.
  std::function<std::vector<Lit>(const Sat&)> check;

  // Searches for a full assignment that satisfies every clause. True when one is found (read it with
  // ValueOf); false when none exists or the conflict budget (<0: none) ran out (then Exhausted()).
  bool Solve(long conflictBudget = -1);
  bool Exhausted() const { return exhausted_; }
  // After a Solve that found an answer: adds a clause that answer breaks (every literal false now, e.g.
  // "not this seating again") and goes back only as far as the clause needs, so the next Solve goes on
  // from the answer's neighbourhood instead of deciding everything anew. A clause not false now is
  // added at the root (AddClause). False when it leaves the problem unsatisfiable.
  bool AddClauseAgainstAnswer(std::vector<Lit> clause);
  // Undoes every decision, keeping learned clauses, so clauses can be added at the root again.
  void Reset() { Backtrack(0); }

  const SatStats& Stats() const { return stats_; }

 private:
  struct Clause {
    std::vector<Lit> lits;
    double activity = 0;
    int lbd = 0;  // decision levels it spanned when learned
    bool learnt = false;
    bool deleted = false;
  };
  struct Watch {
    int clause;
    Lit blocker;  // some literal of the clause: when it is true the clause need not be visited
  };
  // reason: a clause index, kDecision, or kBinary with `other` the clause's false literal.
  bool Enqueue(Lit l, int reason, Lit other = -1);
  // False on a conflict, whose clause is then in conflict_.
  bool Propagate();
  void Analyze(std::vector<Lit>& learnt, int& backLevel);
  bool Redundant(Lit l, unsigned abstractLevels);
  // The literals of the clause that implied var's value, that value first (kBinary: built in scratch).
  const Lit* ReasonLits(int var, std::size_t& size);
  void Backtrack(int level);
  int Attach(std::vector<Lit> lits, bool learnt, int lbd);
  int ComputeLbd(const std::vector<Lit>& lits);
  bool Locked(int ci) const;
  void ReduceLearnts();
  // Learns `lits` (asserting its first literal at the current level) and enqueues that literal.
  void Learn(std::vector<Lit> lits);
  // A conflict clause from the check: backjumps to where it is a conflict (true, in conflict_) or
  // asserting (false, its literal enqueued).
  bool TheoryConflict(std::vector<Lit> clause);

  // Activity order: a binary max-heap of variables.
  void BumpVar(int v);
  void BumpClause(Clause& c);
  void HeapInsert(int v);
  void HeapUp(int i);
  void HeapDown(int i);
  int HeapPop();
  Lit PickBranch();

  static constexpr int kDecision = -1;
  static constexpr int kBinary = -2;

  std::vector<Clause> clauses_;
  std::vector<int> freeSlots_;
  std::vector<std::vector<Watch>> watches_;  // per literal: clauses watching it, visited when it turns false
  std::vector<std::vector<Lit>>
      binaries_;  // per literal: what must hold once it is true (two-literal clauses)
  std::vector<std::vector<Lit>> atMostOne_;
  std::vector<std::vector<int>> groupsOf_;  // per literal: the at-most-one groups it is in
  std::vector<Lit> reasonOther_;
  std::vector<Lit> conflict_;
  std::vector<Value> values_;
  std::vector<int> levels_;
  std::vector<int> reasons_;
  std::vector<Lit> trail_;
  std::vector<int> trailLimits_;
  std::vector<char> seen_;
  std::vector<char> phase_;
  std::vector<double> activity_;
  std::vector<int> heap_, heapPos_;
  std::vector<int> levelStamp_;
  std::vector<int> minimiseStack_, minimiseClear_;
  std::vector<Lit> minimiseKept_;
  Lit binaryScratch_[2] = {0, 0};
  int stamp_ = 0;
  double varInc_ = 1, clauseInc_ = 1;
  long learntCount_ = 0;
  long maxLearnts_ = 0;
  std::size_t head_ = 0;
  bool unsat_ = false;
  bool exhausted_ = false;
  SatStats stats_;
};

}  // namespace game::solver
