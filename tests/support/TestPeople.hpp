#pragma once
// Three plain people (ana, leo, mei) for level files written in the tests.
#include "game/data/People.hpp"

namespace testsupport {

inline game::PeopleTable TestPeople() {
  game::PeopleTable t;
  for (const char* id : {"ana", "leo", "mei"}) {
    game::PersonDef p;
    p.id = id;
    p.name = id;
    t.people.push_back(p);
  }
  return t;
}

}  // namespace testsupport
