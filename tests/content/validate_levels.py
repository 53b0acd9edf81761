#!/usr/bin/env python3
"""Validates level files against content/levels/level.schema.json with an independent validator
(python3-jsonschema, draft 2020-12), after checking the schema itself: against the draft's meta-schema
and strictly, so that every keyword that applies to one JSON type sits beside a "type" naming it.

Usage: validate_levels.py SCHEMA DIR_OR_FILE...
Every *.json in a folder is a level except order.json, difficulty.json and *.schema.json.
"""
import json
import pathlib
import sys

import jsonschema

TYPED_KEYWORDS = {
    "array": {"items", "prefixItems", "minItems", "maxItems", "uniqueItems", "contains", "minContains",
              "maxContains", "unevaluatedItems"},
    "string": {"minLength", "maxLength", "pattern", "format"},
    "number": {"minimum", "maximum", "exclusiveMinimum", "exclusiveMaximum", "multipleOf"},
    "object": {"properties", "patternProperties", "additionalProperties", "minProperties", "maxProperties",
               "propertyNames", "dependentRequired", "dependentSchemas", "unevaluatedProperties"},
}
# Keywords whose subschemas describe the same value as their parent.
SAME_VALUE = {"allOf", "anyOf", "oneOf", "not", "if", "then", "else"}
NOT_LEVELS = {"order.json", "difficulty.json"}


def declared_types(schema):
    t = schema.get("type")
    if t is None:
        return set()
    types = set(t if isinstance(t, list) else [t])
    if "integer" in types:
        types.add("number")
    return types


def strict_problems(schema, path="#", inherited=frozenset()):
    """Keywords used without a type that they apply to, in this schema or one describing the same value."""
    if not isinstance(schema, dict):
        return []
    problems = []
    known = set(inherited) | declared_types(schema)
    for json_type, keywords in TYPED_KEYWORDS.items():
        for keyword in sorted(keywords & schema.keys()):
            if json_type not in known:
                problems.append(f"{path}: \"{keyword}\" without \"type\": \"{json_type}\"")
    for keyword, value in schema.items():
        if keyword in SAME_VALUE:
            subs = value if isinstance(value, list) else [value]
            for i, sub in enumerate(subs):
                where = f"{path}/{keyword}" + (f"/{i}" if isinstance(value, list) else "")
                problems += strict_problems(sub, where, frozenset(known))
        elif keyword in ("properties", "$defs", "patternProperties", "dependentSchemas"):
            for name, sub in value.items():
                problems += strict_problems(sub, f"{path}/{keyword}/{name}")
        elif keyword in ("items", "additionalProperties", "contains", "propertyNames", "unevaluatedItems",
                         "unevaluatedProperties"):
            problems += strict_problems(value, f"{path}/{keyword}")
        elif keyword == "prefixItems":
            for i, sub in enumerate(value):
                problems += strict_problems(sub, f"{path}/prefixItems/{i}")
    return problems


def level_files(arg):
    p = pathlib.Path(arg)
    if p.is_dir():
        return sorted(f for f in p.glob("*.json") if f.name not in NOT_LEVELS and not f.name.endswith(".schema.json"))
    return [p]


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    schema_path = pathlib.Path(argv[1])
    schema = json.loads(schema_path.read_text(encoding="utf-8"))
    problems = []
    try:
        jsonschema.Draft202012Validator.check_schema(schema)
    except jsonschema.exceptions.SchemaError as e:
        problems.append(f"{schema_path}: not a valid draft 2020-12 schema: {e.message}")
    problems += [f"{schema_path}: {p}" for p in strict_problems(schema)]
    if problems:
        print("\n".join(problems))
        return 1
    validator = jsonschema.Draft202012Validator(schema)
    count = 0
    for arg in argv[2:]:
        files = level_files(arg)
        if not files:
            problems.append(f"{arg}: no level files")
        for f in files:
            count += 1
            try:
                doc = json.loads(f.read_text(encoding="utf-8"))
            except (OSError, ValueError) as e:
                problems.append(f"{f}: {e}")
                continue
            for error in sorted(validator.iter_errors(doc), key=lambda e: list(e.absolute_path)):
                where = "$" + "".join(f"[{p}]" if isinstance(p, int) else f".{p}" for p in error.absolute_path)
                problems.append(f"{f}: {where}: {error.message}")
    print("\n".join(problems) if problems else f"{count} level file(s) valid")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
