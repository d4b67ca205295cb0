"""What a procedure does when it runs, or is walked under SET FMTONLY ON, and the session's
transaction, as SQL Server does them.

A fixture procedure's "script" lists its statements, in order:
    {"select": "SELECT ...", "columns": [{"name", "type", "nullable"}], "rows": [[v, ...]],
     "from": "#Work"}           a result set; "from" names a temp table it reads
    {"dynamic": "EXEC sp_executesql @sql", "columns": [...], "rows": [...]}
                                a result set of dynamic SQL
    {"createTemp": "#Work"}     CREATE TABLE #Work
    {"if": "@Param", "then": [...], "else": [...]}
                                the then branch when @Param's argument is neither NULL, 0 nor ''
    {"while": [...]}            a loop's body (run once)
    {"transaction": "begin" | "commit" | "rollback"}
    {"error": {"number": n, "message": "...", "severity": 16}}
                                a statement that fails at run time
    {"waitfor": milliseconds}   WAITFOR DELAY: a run that takes long
    {"fmtonlyOff": true}        SET FMTONLY OFF inside the procedure (from there on it runs)
    {"notInTransaction": "ALTER DATABASE" | "RECONFIGURE"}
                                a statement that cannot run inside a transaction (226, 574)
A row value {"parameter": "@Name"} is that parameter's argument. Values: numbers, texts, null;
dates and times as ISO texts, decimals as numbers or texts.
"definition": the text OBJECT_DEFINITION gives (made up from the script when not given);
"encrypted": true makes it NULL. "references": [{"schema", "name", "definition", "missing"}]
are the rows of sys.sql_expression_dependencies; one naming a fixture procedure is that
procedure, another a table or a module with the given definition, "missing": true one that
does not exist (its referenced_id is NULL).

Under FMTONLY SQL Server does not run the procedure: it goes through every statement of every
branch (a loop's body once) and sends the metadata of each result set with no rows; a temp table
the procedure creates is not created, so reading it fails with 208 and ends the procedure;
dynamic SQL gives nothing. SET FMTONLY OFF inside the procedure runs the rest for real.
"""

import datetime
import decimal
import itertools
import math

import catalogue as cat
import queries
import tds_protocol as tds
from batches import BATCH_ABORTING, SqlError

MISMATCH = ("Transaction count after EXECUTE indicates a mismatching number of BEGIN and COMMIT "
            "statements. Previous count = {}, current count = {}.")
NOT_IN_TRANSACTION = {
    "ALTER DATABASE": (226, "ALTER DATABASE statement not allowed within multi-statement "
                       "transaction."),
    "RECONFIGURE": (574, "RECONFIGURE statement cannot be used inside a user transaction."),
}
DEADLOCK = (1205, 13, "Transaction (Process ID 52) was deadlocked on lock resources with another "
            "process and has been chosen as the deadlock victim. Rerun the transaction.")
# The first object id given to a fixture object; later ones follow in steps, as sys.objects'
# ids look (the exact values are the server's own).
FIRST_OBJECT_ID = 245575913
OBJECT_ID_STEP = 16000057


class Wait:
    def __init__(self, milliseconds):
        self.milliseconds = milliseconds


class Stop(Exception):
    """The procedure ends here: tokens so far are sent, ends_batch says whether the batch ends."""

    def __init__(self, ends_batch):
        super().__init__()
        self.ends_batch = ends_batch


class TransactionState:
    """A session's transaction: @@TRANCOUNT and the id CURRENT_TRANSACTION_ID() gives. Outside
    an explicit transaction every statement is a transaction of its own, with a new id.
    next_id gives the server's next id (shared by all its connections)."""

    def __init__(self, next_id):
        self.count, self.current, self.next_id = 0, None, next_id

    def statement_id(self):
        return self.current if self.count else self.next_id()

    def begin(self):
        if self.count == 0:
            self.current = self.next_id()
        self.count += 1

    def commit(self):
        if self.count == 0:
            raise SqlError(3902, 1, 16, "The COMMIT TRANSACTION request has no corresponding "
                           "BEGIN TRANSACTION.")
        self.count -= 1

    def rollback(self):
        if self.count == 0:
            raise SqlError(3903, 1, 16, "The ROLLBACK TRANSACTION request has no corresponding "
                           "BEGIN TRANSACTION.")
        self.count = 0


def transaction_statement(session, statement):
    """BEGIN, COMMIT, ROLLBACK: a DONE, or the error SQL Server gives. Under FMTONLY or NOEXEC
    nothing runs."""
    if session.noexec or getattr(session, "fmtonly", False):
        return tds.done()
    state = session.transaction
    if statement.kind == "begin":
        state.begin()
    elif statement.kind == "commit":
        state.commit()
    elif not statement.when_open or state.count:
        state.rollback()
    return tds.done()


# ---- objects, definitions, dependencies ------------------------------------------

def object_ids(database):
    """{(schema, name) folded: (object id, definition or None)} of the database's procedures
    and the objects they reference; built once, with the objects by id beside it."""
    if getattr(database, "objects", None) is None:
        objects, numbers, by_id = {}, itertools.count(), {}
        for procedure in database.procedures:
            key = (cat.fold(procedure.owner), cat.fold(procedure.name))
            objects[key] = (FIRST_OBJECT_ID + OBJECT_ID_STEP * next(numbers), definition(procedure))
            by_id[objects[key][0]] = (procedure, objects[key][1])
        for procedure in database.procedures:
            for reference in procedure.references:
                key = (cat.fold(reference.get("schema", "dbo")), cat.fold(reference["name"]))
                if key not in objects and not reference.get("missing"):
                    objects[key] = (FIRST_OBJECT_ID + OBJECT_ID_STEP * next(numbers),
                                    reference.get("definition"))
                    by_id[objects[key][0]] = (None, objects[key][1])
        database.objects, database.objects_by_id = objects, by_id
    return database.objects


def definition(procedure):
    if procedure.encrypted:
        return None
    if procedure.definition is not None:
        return procedure.definition
    statements = [step.get("select") or step.get("dynamic") for step in walk_all(procedure.script)]
    body = "\n".join(s for s in statements if s) or "RETURN 0"
    return f"CREATE PROCEDURE [{procedure.owner}].[{procedure.name}]\nAS\n{body}\n"


def split_name(text):
    """The parts of a name in a string (N'[dbo].[Order Totals]'): [database., schema.] name."""
    parts, i = [], 0
    while i <= len(text):
        if text.startswith("[", i):
            end = i + 1
            while end < len(text) and not (text[end] == "]" and not text.startswith("]]", end)):
                end += 2 if text.startswith("]]", end) else 1
            parts.append(text[i + 1:end].replace("]]", "]"))
            i = end + 1
        else:
            end = text.find(".", i)
            end = len(text) if end < 0 else end
            parts.append(text[i:end].strip())
            i = end
        if i < len(text) and text[i] == ".":
            i += 1
            continue
        break
    return parts


def object_id(session, text):
    """OBJECT_ID(N'text'): the object's id, or None; without a schema the caller's default
    schema, then dbo, as SQL Server resolves a one-part name."""
    parts = split_name(text)
    if not parts or len(parts) > 3 or not parts[-1]:
        return None
    database = session.catalogue.database(parts[-3]) if len(parts) == 3 else session.database
    if database is None:
        return None
    objects = object_ids(database)
    schemas = [parts[-2]] if len(parts) > 1 else [session.schema, "dbo"]
    for schema in schemas:
        found = objects.get((cat.fold(schema), cat.fold(parts[-1])))
        if found:
            return found[0]
    return None


def definition_of(session, number):
    object_ids(session.database)
    return session.database.objects_by_id.get(number, (None, None))[1]


def dependency_rows(session, name):
    """sys.sql_expression_dependencies' rows whose referencing_id is OBJECT_ID(name): dicts of
    the view's columns, with the referenced object's definition under "definition"."""
    number = object_id(session, name)
    procedure = session.database.objects_by_id.get(number, (None, None))[0]
    if procedure is None:
        return []
    objects = object_ids(session.database)
    rows = []
    for reference in procedure.references:
        schema = reference.get("schema", "dbo")
        found = objects.get((cat.fold(schema), cat.fold(reference["name"])))
        rows.append({
            "referencing_id": number, "referencing_minor_id": 0, "referencing_class": 1,
            "referencing_class_desc": "OBJECT_OR_COLUMN", "is_schema_bound_reference": False,
            "referenced_class": 1, "referenced_class_desc": "OBJECT_OR_COLUMN",
            "referenced_server_name": None, "referenced_database_name": None,
            "referenced_schema_name": reference.get("schema"), "referenced_entity_name": reference["name"],
            "referenced_id": found[0] if found else None, "referenced_minor_id": 0,
            "is_caller_dependent": False, "is_ambiguous": False,
            "definition": found[1] if found else None})
    return rows


def select_statement(session, select):
    """The answer to a SELECT of queries.py: its one result set (metadata only under FMTONLY,
    nothing under NOEXEC)."""
    if session.noexec:
        return tds.done()
    columns, kinds = [], []
    for item in select.items:
        declared, nullable = {
            "nvarchar": (f"nvarchar({max(1, len(str(item.value)))})", False),
            "varchar": (f"varchar({max(1, len(str(item.value)))})", False),
            "int": ("int", False), "trancount": ("int", False),
            "transaction_id": ("bigint", False), "definition": ("nvarchar(max)", True),
        }.get(item.kind, (None, True))
        if item.kind == "column":
            declared = queries.DEPENDENCY_COLUMNS[item.value]
            nullable = item.value.startswith("referenced_") and item.value not in (
                "referenced_class", "referenced_class_desc", "referenced_minor_id")
        columns.append(cat.sql_type(declared).column(item.alias or (item.value if item.kind == "column" else ""),
                                                     nullable))
    head = tds.col_metadata(columns)
    if getattr(session, "fmtonly", False):  # a set of no rows, counted: clients show it
        return head + tds.done(tds.DONE_COUNT, tds.CMD_SELECT, 0)
    sources = dependency_rows(session, select.dependencies_of) if select.dependencies_of else [None]
    rows = []
    for source in sources:
        values = []
        for item in select.items:
            if item.kind in ("nvarchar", "varchar", "int"):
                values.append(item.value)
            elif item.kind == "trancount":
                values.append(session.transaction.count)
            elif item.kind == "transaction_id":
                values.append(session.transaction.statement_id())
            elif item.kind == "definition":
                if item.value is None:
                    values.append(source["definition"])
                else:
                    number = object_id(session, item.value)
                    values.append(None if number is None else definition_of(session, number))
            else:
                values.append(source[item.value])
        rows.append(tds.row(columns, values))
    return head + b"".join(rows) + tds.done(tds.DONE_COUNT, tds.CMD_SELECT, len(rows))


# ---- procedures: run, or walked under FMTONLY ------------------------------------------

def walk_all(steps):
    """Every step of every branch, a loop's body once: the order FMTONLY goes through them."""
    for step in steps:
        if "if" in step:
            yield from walk_all(step.get("then", []))
            yield from walk_all(step.get("else", []))
        elif "while" in step:
            yield from walk_all(step["while"])
        else:
            yield step


def first_results(steps):
    """The statements that may return the first result set, as the describe of the first result
    set finds them (each branch's, a loop's too), and whether one of them surely comes."""
    found = []
    for step in steps:
        if "if" in step:
            then, surely_then = first_results(step.get("then", []))
            other, surely_other = first_results(step.get("else", []))
            found += then + other
            if surely_then and surely_other:
                return found, True
        elif "while" in step:
            found += first_results(step["while"])[0]
        elif "select" in step or "dynamic" in step:
            return found + [step], True
    return found, False


def result_columns(procedure, step):
    database = procedure.database.name if procedure.database else ""
    return [procedure.type_of(c["type"]).column(c.get("name") or "", c.get("nullable", True), database)
            for c in step.get("columns", [])]


def bound_values(session, procedure, arguments):
    """{parameter: value} of a call, the arguments converted to the declared types; a value that
    does not convert fails the call with SQL Server's error."""
    bound = cat.bind(procedure.name, [p["name"] for p in procedure.parameters], arguments)
    values = {}
    for parameter in procedure.parameters:
        given = bound.get(parameter["name"])
        declared = procedure.type_of(parameter["type"])
        if given is None or given.kind == "default":
            values[parameter["name"]] = parameter.get("default")
            continue
        base = getattr(declared, "name", "")
        if base in ("int", "smallint", "tinyint", "bigint", "bit"):
            values[parameter["name"]] = cat.convert(given, "bit" if base == "bit" else "int")
        elif base in ("decimal", "numeric", "money", "smallmoney", "float", "real") \
                and given.kind not in ("null",):
            values[parameter["name"]] = number_argument(given, base)
        else:
            values[parameter["name"]] = None if given.kind == "null" else given.value
    return values


def number_argument(given, base):
    """An argument for a decimal, money or float parameter: exact (a Decimal) for all but
    float and real; a text that is no finite number fails as SQL Server fails it."""
    try:
        value = float(given.value) if base in ("float", "real") else decimal.Decimal(str(given.value).strip())
        if math.isfinite(value):
            return value
    except (TypeError, ValueError, ArithmeticError):
        pass
    source = {"nvarchar": "nvarchar", "name": "nvarchar", "numeric": "numeric"}.get(given.kind, "varchar")
    raise SqlError(8114, 5, 16, f"Error converting data type {source} to {base}.")


def row_values(step, values):
    return [[values.get(v["parameter"]) if isinstance(v, dict) else v for v in row]
            for row in step.get("rows", [])]


def result_set(procedure, step, rows):
    columns = result_columns(procedure, step)
    encoded = [tds.row(columns, [convert_value(c, v) for c, v in zip(columns, row)]) for row in rows]
    return tds.col_metadata(columns) + b"".join(encoded) + tds.done_in_proc(len(encoded))


def convert_value(column, value):
    if value is None or not isinstance(value, str):
        return value
    # time, datetime2, datetimeoffset and uniqueidentifier go as their texts: the encoding
    # reads all seven digits of a fraction, which a datetime cannot hold
    if column.wire == tds.DATETIMN:
        return datetime.datetime.fromisoformat(value)
    if column.wire == tds.DATEN:
        return datetime.date.fromisoformat(value)
    if column.wire in (tds.DECIMALN, tds.NUMERICN, tds.MONEYN):
        return decimal.Decimal(value)  # exact: a float keeps 15 to 17 digits
    if column.wire == tds.FLTN:
        return float(value)
    return value


def procedure_answer(session, procedure, arguments):
    """A generator of the answer to EXEC procedure: bytes, and a Wait where the procedure waits
    (the caller sends what came before and may cancel). Returns whether the batch ends."""
    fmtonly = getattr(session, "fmtonly", False)
    values = bound_values(session, procedure, arguments)
    name = procedure.name
    state = session.transaction
    before = state.count
    try:
        if fmtonly:
            yield from fmtonly_steps(session, procedure, procedure.script, values)
        else:
            yield from run_steps(session, procedure, procedure.script, values)
    except Stop as stop:
        yield tds.done_proc(tds.DONE_ERROR)
        return stop.ends_batch
    tail = tds.return_status(0)
    if state.count != before and not fmtonly:
        tail += tds.message(266, 2, 16, MISMATCH.format(before, state.count), name)
        yield tail + tds.done_proc(tds.DONE_ERROR)
        return False
    yield tail + tds.done_proc()
    return False


def fmtonly_steps(session, procedure, steps, values):
    if procedure.describe_error == "deadlock":  # its metadata's locks: chosen as the victim
        yield from statement_error(session, *DEADLOCK, procedure)
    created = set()
    flat = list(walk_all(steps))
    for position, step in enumerate(flat):
        if "createTemp" in step:
            created.add(step["createTemp"].casefold())
        elif "select" in step:
            if step.get("from", "").casefold() in created:
                yield tds.message(208, 1, 16, f"Invalid object name '{step['from']}'.", procedure.name)
                raise Stop(False)
            yield tds.col_metadata(result_columns(procedure, step)) + tds.done_in_proc(0)
        elif step.get("fmtonlyOff"):
            # The rest runs for real: SQL Server's FMTONLY is off until the procedure returns.
            session.fmtonly = False
            try:
                yield from run_steps(session, procedure, remaining(steps, step), values)
            finally:
                session.fmtonly = True
            return True
        # dynamic SQL, transactions, errors, waits: not run, nothing sent
    return False


def remaining(steps, marker):
    """The statements after marker on the path a run takes (marker at any depth)."""
    for index, step in enumerate(steps):
        if step is marker:
            return steps[index + 1:]
        for branch in ("then", "else", "while"):
            inner = step.get(branch) if isinstance(step.get(branch), list) else None
            if inner is not None and any(s is marker for s in walk_all(inner)):
                return remaining(inner, marker) + steps[index + 1:]
    return []


def statement_error(session, number, severity, text, procedure):
    """A run-time error in a procedure: under XACT_ABORT the transaction is rolled back and the
    batch ends; otherwise only the statement fails."""
    yield tds.message(number, 1, severity, text, procedure.name)
    if session.xact_abort or severity >= 20 or number in BATCH_ABORTING:
        if session.transaction.count:
            session.transaction.count = 0
        raise Stop(True)
    yield tds.done(tds.DONE_MORE | tds.DONE_ERROR, 0, 0, token=0xFF)


def run_steps(session, procedure, steps, values):
    state = session.transaction
    for step in steps:
        if "if" in step:
            value = values.get(step["if"])
            chosen = step.get("then", []) if value not in (None, 0, "", False) else step.get("else", [])
            yield from run_steps(session, procedure, chosen, values)
        elif "while" in step:
            yield from run_steps(session, procedure, step["while"], values)
        elif "select" in step or "dynamic" in step:
            yield result_set(procedure, step, row_values(step, values))
        elif "transaction" in step:
            try:
                getattr(state, step["transaction"])()
            except SqlError as failure:
                yield from statement_error(session, failure.number, failure.severity, failure.text,
                                           procedure)
        elif "error" in step:
            failure = step["error"]
            yield from statement_error(session, failure["number"], failure.get("severity", 16),
                                       failure["message"], procedure)
        elif "notInTransaction" in step:
            if state.count:
                number, text = NOT_IN_TRANSACTION[step["notInTransaction"]]
                yield from statement_error(session, number, 16, text, procedure)
        elif "waitfor" in step:
            yield Wait(step["waitfor"])
        # createTemp: the table exists for the rest of the run; nothing is sent
