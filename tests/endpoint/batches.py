"""Recognises the statements of a SQL batch that the endpoint answers."""

import re
from dataclasses import dataclass, field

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
    """exec [database.][owner.]name arguments."""
    name: str
    owner: str = None
    database: str = None
    arguments: list = field(default_factory=list)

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
        return Argument(name, "numeric", float(token))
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
    return parse_call(statement) or Unrecognised(first_word(statement))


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
                database=parts[-3] if len(parts) > 2 else None)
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
