#!/usr/bin/env python3
"""Writes a large endpoint fixture, the same bytes for the same arguments.

    make_fixture.py --procedures 50000 --parameters 20 --columns 10 --out big.json

Every procedure has exactly --parameters parameters and --columns result columns, so that
timings of a description do not depend on which procedure is picked; with --vary the counts
vary from procedure to procedure around those means (which may then be fractions), and
--undescribable N makes N procedures fill a temporary table, which stops the server describing
their result (spread over the list). About one in ten
procedures belongs to a second owner, some names carry a blank, and types cycle through all
that the endpoint knows.
"""

import argparse
import json
import random

VERBS = ["Get", "List", "Add", "Update", "Delete", "Find", "Count", "Archive", "Import", "Export"]
NOUNS = ["Order", "Customer", "Invoice", "Product", "Supplier", "Shipment", "Payment", "Region",
         "Employee", "Contract", "Warehouse", "Discount"]
TYPES = ["int", "bigint", "smallint", "tinyint", "bit", "varchar(50)", "nvarchar(100)",
         "char(10)", "nchar(5)", "varchar(max)", "nvarchar(max)", "datetime", "date",
         "decimal(18,2)", "numeric(10,4)", "money", "float", "real", "uniqueidentifier",
         "varbinary(16)", "varbinary(max)"]


def procedure(number, parameters, columns, chooser, vary=False, undescribable=False):
    owner = "reporting" if number % 10 == 9 else "dbo"
    verb, noun = VERBS[number % len(VERBS)], NOUNS[(number // len(VERBS)) % len(NOUNS)]
    name = f"{verb} {noun} {number:06d}" if number % 25 == 0 else f"{verb}{noun}{number:06d}"
    if vary:
        # Uniform over 0 .. 2 * mean: the mean comes out as asked.
        parameters = int(chooser.random() * (2 * parameters + 1))
        columns = int(chooser.random() * (2 * columns + 1))
    parameters, columns = int(parameters), int(columns)
    extra = {"body": {"tempTable": "SELECT * FROM #Work"}} if undescribable else {}
    return {
        "owner": owner,
        "name": name,
        "parameters": [{"name": f"@{noun}Param{i + 1}", "type": chooser.choice(TYPES),
                        "output": i % 5 == 4} for i in range(parameters)],
        "resultColumns": [{"name": f"{noun}Column{i + 1}", "type": chooser.choice(TYPES)}
                          for i in range(columns)],
        **extra,
    }


def build(procedures, parameters, columns, database, seed, vary=False, undescribable=0):
    chooser = random.Random(seed)
    every = procedures // undescribable if undescribable else 0
    return {
        "logins": [{"login": "app", "password": "s3cret;{x}"}],
        "databases": [
            {"name": database,
             "procedures": [procedure(n, parameters, columns, chooser, vary,
                                     bool(every) and n % every == every // 2)
                           for n in range(procedures)]},
            {"name": "Empty", "procedures": []},
        ],
    }


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--procedures", type=int, default=50000)
    parser.add_argument("--parameters", type=float, default=20)
    parser.add_argument("--columns", type=float, default=10)
    parser.add_argument("--vary", action="store_true")
    parser.add_argument("--undescribable", type=int, default=0)
    parser.add_argument("--database", default="Big")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True)
    options = parser.parse_args(argv)
    fixture = build(options.procedures, options.parameters, options.columns, options.database,
                    options.seed, options.vary, options.undescribable)
    with open(options.out, "w", encoding="utf-8") as out:
        out.write(json.dumps(fixture, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
