#!/usr/bin/env python3
"""The words of the levels: what the players read in the speech bubbles and on the hint board.

  wish_wordings.py [DIR]            every wording with its count, and each wish's type and targets beside it
  wish_wordings.py --check [DIR]    exit 1 with one line per problem:
      - a text with letters outside English (non-ASCII) other than people's names;
      - a wording (names and areas replaced by <P> and <A>) used more than --max times (default 10), and a
        reaction line used more than --max times, across the folder;
      - a wish description that does not say its wish: a target person not named, another person named,
        the target area or the side/row of the target seats (or both words of a single corner seat, "the
        front left seat") not named (or the opposite one named), a
        NotNextTo without a "not", a NextTo or NextToAll with one, a Special or Alone wish naming a side or
        an area.
DIR defaults to content/levels; people come from DIR/../people.json, else the game's content/people.json.
"""
import argparse
import collections
import glob
import json
import pathlib
import re
import sys

AREA_WORDS = {'taxi': 'taxi', 'bus': 'bus', 'train': 'train', 'zone': 'park'}
VARIANT_WORDS = {'platform': 'platform'}
NEGATIVE = re.compile(r"\b(not|no|don't|won't|never|can't|but|except|away|off|out)\b", re.I)
SIDE_WORDS = {'vehicle': {'front': 'front', 'back': 'back', 'left': 'left', 'right': 'right'},
              'park': {'front': 'top', 'back': 'bottom', 'left': 'left', 'right': 'right'}}
OPPOSITE = {'front': 'back', 'back': 'front', 'left': 'right', 'right': 'left'}


def area_word(area):
    return VARIANT_WORDS.get(area.get('variant', ''), AREA_WORDS.get(area['look'], area['look']))


def seat_group(seat_ids, seats):
    """(area id, 'front'|'back'|'left'|'right') when the seats are one whole row or column, else None."""
    areas = {seats[s][0] for s in seat_ids}
    if len(areas) != 1:
        return None
    area = areas.pop()
    cells = {seats[s][1:] for s in seat_ids}
    every = [v[1:] for v in seats.values() if v[0] == area]
    last_row = max(r for r, _ in every)
    last_col = max(c for _, c in every)
    for name, pick in (('front', lambda r, c: r == 0), ('back', lambda r, c: r == last_row),
                       ('left', lambda r, c: c == 0), ('right', lambda r, c: c == last_col)):
        if cells == {cell for cell in every if pick(*cell)}:
            return area, name
    return None


def corner_seat(seat_ids, seats):
    """(area, row, side) when the list is one corner seat of its area ("the front left seat"), else None."""
    if len(seat_ids) != 1 or seat_ids[0] not in seats:
        return None
    area, row, col = seats[seat_ids[0]]
    every = [v[1:] for v in seats.values() if v[0] == area]
    last_row = max(r for r, _ in every)
    last_col = max(c for _, c in every)
    if row not in (0, last_row) or col not in (0, last_col) or last_row == 0 or last_col == 0:
        return None
    return area, 'front' if row == 0 else 'back', 'left' if col == 0 else 'right'


def load(folder):
    folder = pathlib.Path(folder)
    people_file = folder.parent / 'people.json'
    if not people_file.exists():  # a folder of candidates: the game's people
        people_file = pathlib.Path(__file__).resolve().parent.parent / 'content' / 'people.json'
    people = {p['id']: p['name'] for p in json.loads(people_file.read_text(encoding='utf-8'))}
    order = folder / 'order.json'
    files = ([folder / f for f in json.loads(order.read_text())] if order.exists()
             else sorted(pathlib.Path(p) for p in glob.glob(str(folder / 'level*.json'))))
    return people, [(f.name, json.loads(f.read_text(encoding='utf-8'))) for f in files]


class Level:
    def __init__(self, name, data, people):
        self.name = name
        self.data = data
        self.chars = {c['id']: people.get(c['person'], c['person']) for c in data.get('characters', [])}
        self.areas = {a['id']: a for a in data.get('areas', [])}
        self.seats = {s['id']: (a['id'], s['row'], s['col']) for a in data.get('areas', []) for s in a['seats']}
        words = collections.Counter(area_word(a) for a in self.areas.values())
        # How a wish names an area: its picture's word, with the name's distinguishing word when the level
        # has more than one area of that word ("the red taxi", "the left park").
        self.phrase = {}
        for a in self.areas.values():
            w = area_word(a)
            self.phrase[a['id']] = w if words[w] == 1 else a['name'].lower()

    def normalise(self, text):
        out = text
        for n in sorted(set(self.chars.values()), key=len, reverse=True):
            out = re.sub(r'\b' + re.escape(n) + r'\b', '<P>', out)
        for p in sorted(set(self.phrase.values()), key=len, reverse=True):
            out = re.sub(r'\b' + re.escape(p) + r'\b', '<A>', out, flags=re.I)
        return re.sub(r'\b(taxi|bus|train|park|platform|bench|benches)\b', '<A>', out, flags=re.I)

    def targets(self, r):
        parts = [r['wishType']]
        if r.get('targetCharacters'):
            parts.append('with ' + ', '.join(self.chars.get(c, c) for c in r['targetCharacters']))
        if r.get('targetSeats'):
            g = seat_group(r['targetSeats'], self.seats)
            parts.append(f'{g[1]} of {self.phrase[g[0]]}' if g else 'seats ' + ', '.join(r['targetSeats']))
        if r.get('targetAreas'):
            parts.append('in ' + ', '.join(self.phrase.get(a, a) for a in r['targetAreas']))
        return ' '.join(parts)

    def meaning_problems(self, r):
        """What the description leaves out of its wish or adds to it."""
        text = r['description']
        low = text.lower()
        problems = []
        own = self.chars.get(r['character'])
        wanted = {self.chars.get(c, c) for c in r.get('targetCharacters', [])}
        for name in sorted(wanted):
            if not re.search(r'\b' + re.escape(name) + r'\b', text):
                problems.append(f'does not name {name}')
        for name in sorted(set(self.chars.values()) - wanted):
            if re.search(r'\b' + re.escape(name) + r'\b', text):
                problems.append(f'names {name}' + (' (the wisher)' if name == own else ', who is not a target'))
        named_areas = list(r.get('targetAreas', []))
        side = None
        corner = None
        if r.get('targetSeats'):
            g = seat_group(r['targetSeats'], self.seats)
            corner = corner_seat(r['targetSeats'], self.seats) if g is None else None
            if corner:
                named_areas.append(corner[0])
            elif g is None:
                problems.append('its seats are not one whole row or side (check by hand)')
            else:
                named_areas.append(g[0])
                side = g
        rest = low
        for a in named_areas:
            p = self.phrase[a]
            if not re.search(r'\b' + re.escape(p) + r'\b', low):
                problems.append(f'does not name {p}')
            rest = re.sub(r'\b' + re.escape(p) + r'\b', ' ', rest)
        if corner:
            kind = 'park' if self.areas[corner[0]]['look'] == 'zone' else 'vehicle'
            for part in corner[1:]:
                word, other = SIDE_WORDS[kind][part], SIDE_WORDS[kind][OPPOSITE[part]]
                if not re.search(r'\b' + word + r'\b', rest):
                    problems.append(f'does not say "{word}"')
                if re.search(r'\b' + other + r'\b', rest):
                    problems.append(f'says "{other}"')
        if side:
            kind = 'park' if self.areas[side[0]]['look'] == 'zone' else 'vehicle'
            word = SIDE_WORDS[kind][side[1]]
            other = SIDE_WORDS[kind][OPPOSITE[side[1]]]
            if not re.search(r'\b' + word + r'\b', rest):
                problems.append(f'does not say "{word}"')
            if re.search(r'\b' + other + r'\b', rest):
                problems.append(f'says "{other}"')
        t = r['wishType']
        negative = bool(NEGATIVE.search(low))
        if t == 'NotNextTo' and not negative:
            problems.append('a NotNextTo wish without a "not"')
        if t in ('NextTo', 'NextToAll') and negative:
            problems.append(f'a {t} wish that reads as a "not"')
        if t in ('Special', 'Alone') and re.search(r'\b(front|back|left|right|top|bottom|taxi|bus|train|park)\b', low):
            problems.append(f'a {t} wish that names a side or an area')
        if t == 'Alone' and not re.search(r'\b(alone|myself|nobody)\b', low):
            problems.append('an Alone wish that does not say "alone"')
        return problems


def non_english(text, names):
    rest = text
    for n in names:
        rest = rest.replace(n, '')
    return sorted({ch for ch in rest if ord(ch) > 127})


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('dir', nargs='?', default='content/levels')
    ap.add_argument('--check', action='store_true')
    ap.add_argument('--max', type=int, default=10)
    args = ap.parse_args()
    people, levels = load(args.dir)
    names = sorted(set(people.values()), key=len, reverse=True)
    wordings = collections.defaultdict(list)
    reactions = collections.Counter()
    problems = []
    for fname, data in levels:
        level = Level(fname, data, people)
        for i, c in enumerate(data.get('characters', [])):
            for key in ('textSatisfaction', 'textUnsatisfied'):
                reactions[c[key]] += 1
                bad = non_english(c[key], names)
                if bad:
                    problems.append(f'{fname}: $.characters[{i}].{key}: not English ({"".join(bad)}): {c[key]}')
        for i, r in enumerate(data.get('requirements', [])):
            text = r['description']
            wordings[level.normalise(text)].append((fname, i, level.chars.get(r['character']), level.targets(r), text))
            bad = non_english(text, names)
            if bad:
                problems.append(f'{fname}: $.requirements[{i}].description: not English ({"".join(bad)}): {text}')
            for p in level.meaning_problems(r):
                problems.append(f'{fname}: $.requirements[{i}].description: {p}: {text}')
    if not args.check:
        total = sum(len(v) for v in wordings.values())
        print(f'{total} wishes, {len(wordings)} wordings')
        for w, uses in sorted(wordings.items(), key=lambda kv: (-len(kv[1]), kv[0])):
            print(f'{len(uses):3}  {w}')
            for fname, i, who, targets, text in uses:
                print(f'       {fname} [{i}] {who}: {targets}  | {text}')
        return 0
    for w, uses in wordings.items():
        if len(uses) > args.max:
            problems.append(f'wording used {len(uses)} times (at most {args.max}): {w}')
    for text, n in reactions.items():
        if n > args.max:
            problems.append(f'reaction line used {n} times (at most {args.max}): {text}')
    for p in problems:
        print(p)
    return 1 if problems else 0


sys.exit(main())
