"""Recognises the statements of a SQL batch that the endpoint answers."""

import decimal
import re
from dataclasses import dataclass, field

import queries
import shipped

# A regular identifier begins with a letter (any alphabet), _, @ or #.
NAME_PART = r"(?:\[(?:[^\]]|\]\])*\]|(?:[^\W\d]|[@#])[\w@#$]*)"
NAME = re.compile(rf"\s*({NAME_PART})(?:\s*\.\s*({NAME_PART}))?(?:\s*\.\s*({NAME_PART}))?")
ARGUMENT = re.compile(
    r"\s*(?:(@\w+)\s*=\s*)?(N?'(?:[^']|'')*'|[-+]?\d+(?:\.\d+)?|@\w+|\[(?:[^\]]|\]\])*\]|[^\W\d]\w*)\s*",
    re.I)

SET_OPTIONS = {
    "noexec", "textsize", "ansi_nulls", "ansi_padding", "ansi_warnings", "ansi_null_dflt_on",
    "ansi_defaults", "quoted_identifier", "concat_null_yields_null", "arithabort", "nocount",
    "implicit_transactions", "cursor_close_on_commit", "xact_abort", "lock_timeout",
    "dateformat", "datefirst", "language", "transaction", "fmtonly", "rowcount",
    "deadlock_priority", "numeric_roundabort", "statistics", "showplan_xml",
}


class SqlError(Exception):
    """An error as SQL Server raises it: number, state, severity, text, procedure."""

    def __init__(self, number, state, severity, text, procedure=""):
        super().__init__(text)
        self.number, self.state, self.severity, self.text = number, state, severity, text
        self.procedure = procedure


@dataclass
class Argument:
    """One argument of a call. kind: "nvarchar" or "varchar" (a literal with or without N),
    "int", "numeric", "null", "default", "variable", or "name" (an identifier, which T-SQL
    takes as text); value: the text or number."""
    name: str
    kind: str
    value: object


@dataclass
class Call:
    """[exec] [database.][owner.]name arguments; keyword: whether EXEC or EXECUTE came first;
    near: the first part of the name as written."""
    name: str
    owner: str = None
    database: str = None
    arguments: list = field(default_factory=list)
    keyword: bool = True
    near: str = ""

    def written_name(self):
        """The name as SQL Server quotes it in its messages: the parts, unbracketed."""
        return ".".join(part for part in (self.database, self.owner, self.name) if part)


@dataclass
class SetOption:
    option: str
    value: str
    known: bool = True


@dataclass
class Use:
    database: str


@dataclass
class Unrecognised:
    near: str


def unquote_name(part):
    if part.startswith("["):
        return part[1:-1].replace("]]", "]")
    return part


# The database's code page (SQL_Latin1_General_CP1_CI_AS): a literal without N is converted
# to it, and a character outside it becomes "?".
CODE_PAGE = "cp1252"


def to_code_page(text):
    return text.encode(CODE_PAGE, errors="replace").decode(CODE_PAGE)


def argument(name, token):
    upper = token.upper()
    if upper == "NULL":
        return Argument(name, "null", None)
    if upper == "DEFAULT":
        return Argument(name, "default", None)
    if upper.startswith("N'"):
        return Argument(name, "nvarchar", token[2:-1].replace("''", "'"))
    if token.startswith("'"):
        return Argument(name, "varchar", to_code_page(token[1:-1].replace("''", "'")))
    if token.startswith("["):
        return Argument(name, "name", unquote_name(token))
    if token.startswith("@"):
        return Argument(name, "variable", token)
    if not token[0].isdigit() and token[0] not in "+-":
        return Argument(name, "name", token)
    if "." in token:
        return Argument(name, "numeric", decimal.Decimal(token))  # exact, as T-SQL reads it
    return Argument(name, "int", int(token))


def first_word(text):
    match = re.match(r"\s*(\S+)", text)
    return match.group(1)[:128] if match else ""


def parse(text):
    statement = text.strip().rstrip(";").strip()
    match = re.fullmatch(r"set\s+(\w+)\s+(.+)", statement, re.I | re.S)
    if match:
        option = match.group(1).lower()
        return SetOption(option, " ".join(match.group(2).lower().split()), option in SET_OPTIONS)
    match = re.fullmatch(rf"use\s+({NAME_PART})", statement, re.I | re.S)
    if match:
        return Use(unquote_name(match.group(1)))
    return (shipped.parse(statement) or queries.parse(statement) or parse_call(statement)
            or Unrecognised(first_word(statement)))


def parse_call(statement):
    rest = re.sub(r"^exec(?:ute)?\b", "", statement, count=1, flags=re.I)
    if rest == statement and re.match(r"(?:select|insert|update|delete|with|if|begin|declare)\b",
                                      statement, re.I):
        return None
    match = NAME.match(rest)
    if not match:
        return None
    parts = [unquote_name(p) for p in match.groups() if p is not None]
    call = Call(name=parts[-1], owner=parts[-2] if len(parts) > 1 else None,
                database=parts[-3] if len(parts) > 2 else None, keyword=rest != statement,
                near=match.group(1)[:128])
    rest = rest[match.end():]
    if rest.strip():
        if not rest[0].isspace() and not rest.lstrip().startswith(("'", "N'", "n'")):
            return None
        position = 0
        while True:
            argument_match = ARGUMENT.match(rest, position)
            if not argument_match:
                return None
            call.arguments.append(argument(argument_match.group(1), argument_match.group(2)))
            position = argument_match.end()
            if position == len(rest):
                break
            if rest[position] != ",":
                return None
            position += 1
    check_compiled(call.arguments)
    return call


def check_compiled(arguments):
    """The argument errors SQL Server finds when it compiles a batch, before anything runs
    (so under NOEXEC too)."""
    named = False
    for number, given in enumerate(arguments, 1):
        if given.kind == "variable":
            raise SqlError(137, 2, 15, f'Must declare the scalar variable "{given.value}".')
        if given.name is None and named:
            raise SqlError(119, 1, 15, f"Must pass parameter number {number} and subsequent "
                           "parameters as '@name = value'. After the form '@name = value' has "
                           "been used, all subsequent parameters must be passed in the form "
                           "'@name = value'.")
        named = named or given.name is not None


# Errors after which SQL Server runs nothing more of the batch: a deadlock victim's transaction
# is rolled back and its batch ended. Severity 20 and above also ends the connection.
BATCH_ABORTING = {1205}
FATAL_SEVERITY = 20

# Words that begin a statement: on a line of its own, such a word starts the next statement
# even without a semicolon, as T-SQL allows.
STATEMENT_START = re.compile(r"(?:exec|execute|set|use|select|declare)\b", re.I)


def _skip_quoted(text, i, close):
    """The index after a quoted part opened at i, a doubled close character standing for
    itself; len(text) when it is not closed."""
    i += 1
    while i < len(text):
        if text[i] == close:
            if text.startswith(close * 2, i):
                i += 2
                continue
            return i + 1
        i += 1
    return len(text)


def _skip_block_comment(text, i):
    """The index after a /* */ comment opened at i; T-SQL's block comments nest."""
    depth, i = 1, i + 2
    while i < len(text) and depth:
        if text.startswith("/*", i):
            depth, i = depth + 1, i + 2
        elif text.startswith("*/", i):
            depth, i = depth - 1, i + 2
        else:
            i += 1
    return i


def split(text):
    """The statements of a batch: split at each semicolon, and where a line begins with a word
    that starts a statement, outside quotes ('...', "..."), brackets and comments. Comments
    become a blank; empty statements are left out."""
    statements, current, i = [], [], 0
    line_start = True  # nothing but blanks since the last line break

    def close_statement():
        statement = "".join(current)
        if statement.strip():
            statements.append(statement)
        current.clear()

    while i < len(text):
        char = text[i]
        if char in "'\"[":
            end = _skip_quoted(text, i, "]" if char == "[" else char)
            current.append(text[i:end])
            i, line_start = end, False
        elif text.startswith("--", i):
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
            current.append(" ")
        elif text.startswith("/*", i):
            i = _skip_block_comment(text, i)
            current.append(" ")
        elif char == ";":
            close_statement()
            i, line_start = i + 1, False
        elif char.isspace():
            current.append(char)
            line_start = line_start or char == "\n"
            i += 1
        else:
            if line_start and "".join(current).strip() and STATEMENT_START.match(text, i):
                close_statement()
            current.append(char)
            i, line_start = i + 1, False
    close_statement()
    return statements


def parse_batch(text):
    """The statements of a batch, parsed. A compile error anywhere raises SqlError before
    anything runs, as SQL Server compiles a whole batch first: a statement it cannot parse, a
    procedure named without EXEC after the first statement, an unknown SET option."""
    statements = []
    for position, piece in enumerate(split(text)):
        statement = parse(piece)
        if isinstance(statement, Unrecognised):
            raise SqlError(102, 1, 15, f"Incorrect syntax near '{statement.near}'.")
        if isinstance(statement, Call) and not statement.keyword and position > 0:
            raise SqlError(102, 1, 15, f"Incorrect syntax near '{statement.near}'.")
        if isinstance(statement, SetOption):
            if not statement.known:
                raise SqlError(195, 1, 15,
                               f"'{statement.option.upper()}' is not a recognized SET option.")
            if statement.option == "noexec" and statement.value not in ("on", "off"):
                raise SqlError(102, 1, 15, f"Incorrect syntax near '{statement.value}'.")
        statements.append(statement)
    return statements
