"""Recognises the statements of a SQL batch that the endpoint answers."""

import re
from dataclasses import dataclass, field

NAME_PART = r"(?:\[(?:[^\]]|\]\])*\]|[A-Za-z_#@][\w@#$]*)"
NAME = re.compile(rf"\s*({NAME_PART})(?:\s*\.\s*({NAME_PART}))?(?:\s*\.\s*({NAME_PART}))?")
ARGUMENT = re.compile(
    r"\s*(?:(@\w+)\s*=\s*)?(N?'(?:[^']|'')*'|[-+]?\d+(?:\.\d+)?|@\w+|\[(?:[^\]]|\]\])*\]|[A-Za-z_]\w*)\s*",
    re.I)

SET_OPTIONS = {
    "noexec", "textsize", "ansi_nulls", "ansi_padding", "ansi_warnings", "ansi_null_dflt_on",
    "ansi_defaults", "quoted_identifier", "concat_null_yields_null", "arithabort", "nocount",
    "implicit_transactions", "cursor_close_on_commit", "xact_abort", "lock_timeout",
    "dateformat", "datefirst", "language", "transaction", "fmtonly", "rowcount",
    "deadlock_priority", "numeric_roundabort", "statistics", "showplan_xml",
}


@dataclass
class Call:
    """exec [owner.]name arguments; arguments are (parameter name or None, value), where
    a value is None for NULL, str for a text literal, a number, or "@x" for a variable."""
    name: str
    owner: str = None
    database: str = None
    arguments: list = field(default_factory=list)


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


def literal(token):
    upper = token.upper()
    if upper == "NULL":
        return None
    if upper == "DEFAULT":
        return "DEFAULT"
    if token.startswith("'") or upper.startswith("N'"):
        return token[token.index("'") + 1:-1].replace("''", "'")
    if token.startswith("["):
        return unquote_name(token)
    if token.startswith("@") or not token[0].isdigit() and token[0] not in "+-":
        return token  # a variable, or a name that T-SQL takes as a text argument
    return float(token) if "." in token else int(token)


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
            argument = ARGUMENT.match(rest, position)
            if not argument:
                return None
            call.arguments.append((argument.group(1), literal(argument.group(2))))
            position = argument.end()
            if position == len(rest):
                break
            if rest[position] != ",":
                return None
            position += 1
    return call
