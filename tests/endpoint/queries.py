"""The statements besides calls, SET and USE that the endpoint answers: transaction control and
the few SELECTs a client asks about a procedure before it probes or runs it.

    BEGIN TRAN[SACTION] [name]      COMMIT [TRAN[SACTION] | WORK]      ROLLBACK [TRAN[SACTION] | WORK]
    IF @@TRANCOUNT > 0 ROLLBACK [TRAN[SACTION]]
    SELECT item [, item ...] [FROM sys.sql_expression_dependencies [[AS] d]
                              WHERE [d.]referencing_id = OBJECT_ID(N'name')]
    item: N'text' | 'text' | integer | @@TRANCOUNT | CURRENT_TRANSACTION_ID()
          | OBJECT_DEFINITION(OBJECT_ID(N'name')) | OBJECT_DEFINITION([d.]referenced_id)
          | [d.]column of sys.sql_expression_dependencies, each with an optional [AS] alias
"""

import re
from dataclasses import dataclass, field

WORD = r"(?:\[(?:[^\]]|\]\])*\]|[^\W\d][\w@#$]*)"
TEXT = r"N?'(?:[^']|'')*'"
OBJECT_ID = rf"OBJECT_ID\s*\(\s*({TEXT})\s*\)"

# sys.sql_expression_dependencies: column, type
DEPENDENCY_COLUMNS = {
    "referencing_id": "int", "referencing_minor_id": "int", "referencing_class": "tinyint",
    "referencing_class_desc": "nvarchar(60)", "is_schema_bound_reference": "bit",
    "referenced_class": "tinyint", "referenced_class_desc": "nvarchar(60)",
    "referenced_server_name": "sysname", "referenced_database_name": "sysname",
    "referenced_schema_name": "sysname", "referenced_entity_name": "sysname",
    "referenced_id": "int", "referenced_minor_id": "int", "is_caller_dependent": "bit",
    "is_ambiguous": "bit",
}


@dataclass
class Transaction:
    """kind: "begin", "commit" or "rollback"; when_open: only while a transaction is open
    (IF @@TRANCOUNT > 0 ...)."""
    kind: str
    when_open: bool = False


@dataclass
class Item:
    """One item of a SELECT list. kind: "nvarchar", "varchar", "int" (literals; value), or
    "trancount", "transaction_id", "definition" (value: the name's literal, or None for the
    referenced_id of a dependency row), "column" (value: a column of the dependencies)."""
    kind: str
    value: object
    alias: str = None


@dataclass
class Select:
    items: list
    dependencies_of: str = None  # the name in OBJECT_ID(N'...') of the WHERE clause
    text: str = ""
    columns: list = field(default_factory=list)


def unquote_text(literal):
    return literal[2:-1].replace("''", "'") if literal[:1] in "Nn" else literal[1:-1].replace("''", "'")


def unbracket(word):
    return word[1:-1].replace("]]", "]") if word.startswith("[") else word


def parse(statement):
    """A Transaction or a Select for a statement of this kind; None for any other."""
    match = re.fullmatch(r"(begin\s+tran(?:saction)?(?:\s+" + WORD + r")?)|"
                         r"(commit(?:\s+(?:tran(?:saction)?|work))?)|"
                         r"((?:if\s+@@trancount\s*>\s*0\s+)?rollback(?:\s+(?:tran(?:saction)?|work))?)",
                         statement, re.I | re.S)
    if match:
        if match.group(1):
            return Transaction("begin")
        if match.group(2):
            return Transaction("commit")
        return Transaction("rollback", statement.lower().startswith("if"))
    if re.match(r"select\b", statement, re.I):
        return parse_select(statement)
    return None


def split_list(text):
    """Parts of a comma-separated list, outside quotes, brackets and parentheses."""
    parts, depth, current, i = [], 0, [], 0
    while i < len(text):
        char = text[i]
        if char in "'[":
            close = "]" if char == "[" else "'"
            end = i + 1
            while end < len(text):
                if text[end] == close:
                    if text.startswith(close * 2, end):
                        end += 2
                        continue
                    break
                end += 1
            current.append(text[i:end + 1])
            i = end + 1
            continue
        if char == "(":
            depth += 1
        elif char == ")":
            depth -= 1
        if char == "," and depth == 0:
            parts.append("".join(current))
            current = []
        else:
            current.append(char)
        i += 1
    parts.append("".join(current))
    return [part.strip() for part in parts]


def parse_select(statement):
    """A Select, or None when the statement is not one of the forms this endpoint knows."""
    source = re.search(r"\s+from\s+sys\s*\.\s*sql_expression_dependencies(?:\s+(?:as\s+)?(" + WORD
                       + r"))?\s+where\s+(?:(" + WORD + r")\s*\.\s*)?referencing_id\s*=\s*" + OBJECT_ID
                       + r"\s*$", statement, re.I | re.S)
    listed = statement[6:source.start()] if source else statement[6:]
    alias = None
    if source:
        alias = unbracket(source.group(1)) if source.group(1) else None
        if alias and alias.lower() in ("where",):
            return None
    items = []
    for part in split_list(listed):
        item = parse_item(part, source is not None, alias)
        if item is None:
            return None
        items.append(item)
    return Select(items, unquote_text(source.group(3)) if source else None, statement)


def parse_item(text, from_dependencies, table_alias):
    named = re.fullmatch(r"(.*?)(?:\s+(?:as\s+)?(" + WORD + r"))?", text, re.I | re.S)
    expression, alias = named.group(1).strip(), named.group(2)
    if not expression:  # a lone word: the expression itself, not an alias
        expression, alias = text.strip(), None
    item = parse_expression(expression, from_dependencies, table_alias)
    if item is None and alias is not None:  # the word was part of the expression
        item, alias = parse_expression(text.strip(), from_dependencies, table_alias), None
    if item is not None and alias is not None:
        item.alias = unbracket(alias)
    return item


def parse_expression(text, from_dependencies, table_alias):
    if re.fullmatch(TEXT, text, re.S):
        return Item("nvarchar" if text[0] in "Nn" else "varchar", unquote_text(text))
    if re.fullmatch(r"[-+]?\d+", text):
        return Item("int", int(text))
    if re.fullmatch(r"@@trancount", text, re.I):
        return Item("trancount", None)
    if re.fullmatch(r"current_transaction_id\s*\(\s*\)", text, re.I):
        return Item("transaction_id", None)
    match = re.fullmatch(r"object_definition\s*\(\s*" + OBJECT_ID + r"\s*\)", text, re.I | re.S)
    if match:
        return Item("definition", unquote_text(match.group(1)))
    qualifier = rf"(?:{re.escape(table_alias)}\s*\.\s*)?" if table_alias else ""
    if from_dependencies:
        match = re.fullmatch(rf"object_definition\s*\(\s*{qualifier}referenced_id\s*\)", text, re.I)
        if match:
            return Item("definition", None)
        match = re.fullmatch(rf"{qualifier}({WORD})", text, re.I)
        if match and unbracket(match.group(1)).lower() in DEPENDENCY_COLUMNS:
            return Item("column", unbracket(match.group(1)).lower())
    return None
