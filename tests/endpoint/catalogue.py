"""The fixture catalogue and the answers of SQL Server's catalogue procedures."""

import copy
import functools
import json
import re

import tds_protocol as tds
from batches import SqlError


class SqlType:
    """A type string of the fixture (int, varchar(50), nvarchar(max), decimal(18,2), ...)."""

    # name: wire type, wire length, system_type_id, ODBC 2 DATA_TYPE, SS_DATA_TYPE,
    #       catalogue PRECISION, LENGTH, SCALE, RADIX, describe precision
    FIXED = {
        "int": (tds.INTN, 4, 56, 4, 38, 10, 4, 0, 10, 10),
        "smallint": (tds.INTN, 2, 52, 5, 38, 5, 2, 0, 10, 5),
        "tinyint": (tds.INTN, 1, 48, -6, 38, 3, 1, 0, 10, 3),
        "bigint": (tds.INTN, 8, 127, -5, 108, 19, 8, 0, 10, 19),
        "bit": (tds.BITN, 1, 104, -7, 50, 1, 1, None, None, 1),
        "datetime": (tds.DATETIMN, 8, 61, 11, 111, 23, 16, 3, None, 23),
        # ODBC 2 has no date type: SQL Server reports date as nvarchar(10)
        "date": (tds.DATEN, 3, 40, -9, 0, 10, 20, None, None, 10),
        "money": (tds.MONEYN, 8, 60, 3, 110, 19, 21, 4, 10, 19),
        # smallmoney is money's 4-byte form: decimal(10,4) to ODBC, LENGTH precision + 2
        "smallmoney": (tds.MONEYN, 4, 122, 3, 110, 10, 12, 4, 10, 10),
        "float": (tds.FLTN, 8, 62, 6, 109, 15, 8, None, 10, 53),
        "real": (tds.FLTN, 4, 59, 7, 109, 7, 4, None, 10, 24),
        "uniqueidentifier": (tds.GUID, 16, 36, -11, 0, 36, 16, None, None, 0),
    }
    # name: wire type, system_type_id, ODBC 2 DATA_TYPE, SS_DATA_TYPE, bytes per character
    SIZED = {
        "char": (tds.BIGCHAR, 175, 1, 47, 1),
        "varchar": (tds.BIGVARCHR, 167, 12, 39, 1),
        "nchar": (tds.NCHAR, 239, -8, 47, 2),
        "nvarchar": (tds.NVARCHAR, 231, -9, 39, 2),
        "varbinary": (tds.BIGVARBIN, 165, -3, 37, 1),
    }
    DECIMAL = {"decimal": (tds.DECIMALN, 106, 3, 106), "numeric": (tds.NUMERICN, 108, 2, 108)}
    # The date and time types with a fractional-second scale (0-7, 7 when not given):
    # name: wire type, system_type_id, characters of the literal at scale 0, storage bytes at
    #       scale 0, ODBC 3 DATA_TYPE, SQL_DATA_TYPE, SQL_DATETIME_SUB, BUFFER_LENGTH.
    # The literal (hh:mm:ss, yyyy-mm-dd hh:mm:ss, ... +hh:mm) gains a point and n digits at
    # scale n; storage grows by a byte at scales 3 and 5.
    SCALED = {
        "time": (tds.TIMEN, 41, 8, 3, -154, -154, None, 10),
        "datetime2": (tds.DATETIME2N, 42, 19, 6, 93, 9, 3, 16),
        "datetimeoffset": (tds.DATETIMEOFFSETN, 43, 26, 8, -155, -155, None, 20),
    }
    # SQL Server's CLR system types: user_type_id in sys.types, max_length (-1: unlimited),
    # assembly-qualified name (the assembly's version follows the server's major version)
    CLR = {
        "hierarchyid": (128, 892, "Microsoft.SqlServer.Types.SqlHierarchyId"),
        "geography": (130, -1, "Microsoft.SqlServer.Types.SqlGeography"),
    }
    CLR_ASSEMBLY = (f", Microsoft.SqlServer.Types, Version={tds.SERVER_VERSION[0]}.0.0.0, "
                    "Culture=neutral, PublicKeyToken=89845dcd8080cc91")

    PATTERN = re.compile(r"^\s*(\w+)\s*(?:\(\s*(max|\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$", re.I)

    def __init__(self, text):
        match = self.PATTERN.match(text)
        if not match:
            raise ValueError(f"bad type {text!r}")
        self.name = match.group(1).lower()
        size, scale = match.group(2), match.group(3)
        # sysname is SQL Server's alias of nvarchar(128); catalogue answers keep its own name.
        self.alias = None
        self.user_type = None  # (user_type_id, schema) of an alias type
        if self.name == "sysname" and not size:
            self.alias, self.name, size = "sysname", "nvarchar", "128"
        self.is_max = bool(size) and size.lower() == "max"
        if self.name == "float" and size and int(size) <= 24:
            self.name = "real"
        if self.name in self.SIZED:
            self.chars = 0 if self.is_max else int(size or 1)
        elif self.name in self.DECIMAL:
            self.precision, self.scale = int(size or 18), int(scale or 0)
        elif self.name in self.SCALED:
            self.scale = 7 if size is None else int(size)
            if self.is_max or scale is not None or self.scale > 7:
                raise ValueError(f"bad scale in {text!r}")
        elif self.name == "xml" or self.name in self.CLR:
            self.is_max = self.name == "xml" or self.CLR[self.name][1] == -1
            if size:
                raise ValueError(f"bad type {text!r}")
        elif self.name not in self.FIXED:
            raise ValueError(f"unknown type {text!r}")

    def text(self):
        """SQL Server's system_type_name."""
        if self.name in self.SIZED:
            return f"{self.name}({'max' if self.is_max else self.chars})"
        if self.name in self.DECIMAL:
            return f"{self.name}({self.precision},{self.scale})"
        if self.name in self.SCALED:
            return f"{self.name}({self.scale})"
        return self.name

    def type_name(self):
        """sp_sproc_columns' TYPE_NAME: the alias's name, else the system type's, without
        length or scale."""
        return self.alias or self.name

    def is_character(self):
        return self.name in self.SIZED and self.name != "varbinary"

    def literal_chars(self):
        """Characters of the longest literal of a scaled date or time type."""
        base = self.SCALED[self.name][2]
        return base + (self.scale + 1 if self.scale else 0)

    def max_length(self):
        """Bytes, as sys.columns and sp_describe_first_result_set give them; -1 for (max)."""
        if self.name in self.SIZED:
            return -1 if self.is_max else self.chars * self.SIZED[self.name][4]
        if self.name in self.DECIMAL:
            return self.decimal_bytes()
        if self.name in self.SCALED:
            return self.SCALED[self.name][3] + (0 if self.scale < 3 else 1 if self.scale < 5 else 2)
        if self.name == "xml":
            return -1
        if self.name in self.CLR:
            return self.CLR[self.name][1]
        return self.FIXED[self.name][1]

    def decimal_bytes(self):
        return 5 if self.precision <= 9 else 9 if self.precision <= 19 else 13 if self.precision <= 28 else 17

    def user_type_id(self):
        if self.user_type:
            return self.user_type[0]
        return self.CLR[self.name][0] if self.name in self.CLR else 0

    def column(self, name, nullable=True, database=""):
        user_type = self.user_type[0] if self.user_type else 0
        if self.name in self.SIZED:
            length = tds.PLP_LENGTH if self.is_max else self.max_length()
            return tds.Column(name, self.SIZED[self.name][0], length, nullable=nullable,
                              user_type=user_type)
        if self.name in self.DECIMAL:
            return tds.Column(name, self.DECIMAL[self.name][0], self.decimal_bytes(),
                              self.precision, self.scale, nullable, user_type)
        if self.name in self.SCALED:
            return tds.Column(name, self.SCALED[self.name][0], self.max_length(), 0, self.scale,
                              nullable, user_type)
        if self.name == "xml":
            return tds.Column(name, tds.XML, tds.PLP_LENGTH, nullable=nullable)
        if self.name in self.CLR:
            type_id, length, assembly = self.CLR[self.name]
            return tds.Column(name, tds.UDT, tds.PLP_LENGTH if length == -1 else length,
                              nullable=nullable, user_type=type_id,
                              udt=(database, "sys", self.name, assembly + self.CLR_ASSEMBLY))
        return tds.Column(name, self.FIXED[self.name][0], self.FIXED[self.name][1],
                          nullable=nullable, user_type=user_type)

    def catalogue(self, odbc_version=2):
        """sp_sproc_columns' DATA_TYPE, PRECISION, LENGTH, SCALE, RADIX, SQL_DATA_TYPE,
        SQL_DATETIME_SUB, CHAR_OCTET_LENGTH and SS_DATA_TYPE (ODBC 2, SQL Server's default)."""
        if self.name in self.SIZED:
            _, _, data_type, ss_type, width = self.SIZED[self.name]
            length = 0 if self.is_max else self.chars * width
            return (data_type, self.chars, length, None, None, data_type, None, length, ss_type)
        if self.name in self.DECIMAL:
            _, _, data_type, ss_type = self.DECIMAL[self.name]
            return (data_type, self.precision, self.precision + 2, self.scale, 10, data_type,
                    None, None, ss_type)
        if self.name in self.SCALED:
            _, _, _, _, data_type, sql_data_type, sub, buffer_length = self.SCALED[self.name]
            if odbc_version >= 3:
                return (data_type, self.literal_chars(), buffer_length, self.scale, None,
                        sql_data_type, sub, None, 0)
            # ODBC 2 has none of these types: they go as nvarchar of the literal's length,
            # LENGTH in bytes (time(7) 16 characters, 32 bytes), under their own TYPE_NAME;
            # SCALE is nvarchar's (NULL). SS_DATA_TYPE is 0 for all the newer types.
            chars = self.literal_chars()
            return (-9, chars, 2 * chars, None, None, -9, None, 2 * chars, 0)
        if self.name == "xml":
            # ODBC 3 has SQL_SS_XML; ODBC 2 gets the long Unicode text type (ntext's). Its
            # size is unlimited, reported as 0 as for nvarchar(max).
            data_type = -152 if odbc_version >= 3 else -10
            return (data_type, 0, 0, None, None, data_type, None, 0, 0)
        if self.name in self.CLR:
            # SQL_SS_UDT for ODBC 3; ODBC 2 sees a CLR type's bytes as varbinary
            data_type = -151 if odbc_version >= 3 else -3
            length = max(self.CLR[self.name][1], 0)
            return (data_type, length, length, None, None, data_type, None, length, 0)
        _, _, _, data_type, ss_type, precision, length, scale, radix, _ = self.FIXED[self.name]
        if self.name == "datetime":
            return (data_type, precision, length, scale, radix, 9, 3, None, ss_type)
        octets = length if self.name == "date" else None
        return (data_type, precision, length, scale, radix, data_type, None, octets, ss_type)

    def describe(self):
        """system_type_id, precision, scale and tds_type_id for sp_describe_first_result_set."""
        column = self.column("")
        if self.name in self.SIZED:
            return self.SIZED[self.name][1], 0, 0, column.wire
        if self.name in self.DECIMAL:
            return self.DECIMAL[self.name][1], self.precision, self.scale, column.wire
        if self.name in self.SCALED:
            # precision: the literal's characters, as sys.columns gives it
            return self.SCALED[self.name][1], self.literal_chars(), self.scale, column.wire
        if self.name == "xml":
            return 241, 0, 0, column.wire
        if self.name in self.CLR:
            return 240, 0, 0, column.wire
        entry = self.FIXED[self.name]
        scale = {"datetime": 3, "money": 4, "smallmoney": 4}.get(self.name, 0)
        return entry[2], entry[9], scale, column.wire


@functools.lru_cache(maxsize=None)
def sql_type(text):
    return SqlType(text)


class TableType:
    """A user-defined table type: what a table-valued parameter (READONLY) is declared with."""

    def __init__(self, name, schema, columns, user_type_id):
        self.name, self.schema, self.columns = name, schema, columns
        self.user_type = (user_type_id, schema)
        self.alias = None

    def type_name(self):
        return self.name

    def catalogue(self, odbc_version=2):
        # SQL_SS_TABLE in both ODBC versions: no size (NULL), LENGTH 0, no radix. SCALE is
        # NULL as the table-valued parameter metadata table gives it (another page of the
        # same documentation says the number of columns; nothing here reads it).
        return (-153, None, 0, None, None, -153, None, None, 0)


def alias_type(name, schema, base, user_type_id):
    """An alias type (CREATE TYPE name FROM base): the base type under the alias's name."""
    declared = copy.copy(sql_type(base))
    if declared.name == "xml" or declared.name in SqlType.CLR:
        raise ValueError(f"alias type {name!r} of {base!r}: SQL Server allows none")
    declared.alias, declared.user_type = name, (user_type_id, schema)
    return declared


class Procedure:
    # What in a procedure's body stops sp_describe_first_result_set, as the fixture's "body"
    # names it: key: (error number, message with the statement and the procedure's name)
    UNDESCRIBABLE = {
        "tempTable": (11526, "The metadata could not be determined because statement '{0}' in "
                      "procedure '{1}' uses a temp table."),
        "dynamicSql": (11514, "The metadata could not be determined because statement '{0}' in "
                       "procedure '{1}' contains dynamic SQL.  Consider using the WITH RESULT "
                       "SETS clause to explicitly describe the result set."),
        "clrProcedure": (11516, "The metadata could not be determined because statement '{0}' "
                         "in procedure '{1}' invokes a CLR procedure.  Consider using the WITH "
                         "RESULT SETS clause to explicitly describe the result set."),
        "extendedProcedure": (11520, "The metadata could not be determined because statement "
                              "'{0}' in procedure '{1}' invokes an extended stored procedure."),
        "recursion": (11524, "The metadata could not be determined because statement '{0}' in "
                      "procedure '{1}' causes indirect recursion."),
    }

    def __init__(self, data, database=None):
        self.owner = data.get("owner", "dbo")
        self.name = data["name"]
        self.database = database
        self.shipped = bool(data.get("msShipped", False))
        self.parameters = data.get("parameters", [])
        self.result_columns = data.get("resultColumns", [])
        self.probe_returns_columns = bool(data.get("probeReturnsColumns", False))
        self.describe_fails = data.get("describeFails", False)
        self.body = data.get("body", {})
        self.describe_error = data.get("describeError")
        self.parameter_query_fails = data.get("parameterQueryFails", False)
        known = set(self.UNDESCRIBABLE) | {"branches", "missingObject"}
        if len(self.body) > 1 or not set(self.body) <= known:
            raise ValueError(f"procedure {self.name!r}: body takes one of {sorted(known)}")
        if self.describe_error not in (None, "permissionDenied", "deadlock"):
            raise ValueError(f"procedure {self.name!r}: describeError {self.describe_error!r}")

    def type_of(self, text):
        return self.database.resolve(text) if self.database else sql_type(text)

    def columns(self):
        database = self.database.name if self.database else ""
        return [self.type_of(c["type"]).column(c.get("name") or "", c.get("nullable", True),
                                               database)
                for c in self.result_columns]

    def table_parameters(self):
        """{name: table type} of the table-valued parameters."""
        return {p["name"]: self.type_of(p["type"]) for p in self.parameters
                if isinstance(self.type_of(p["type"]), TableType)}

    def required_parameters(self):
        # A table-valued parameter is never required: left out, it is an empty table.
        tables = self.table_parameters()
        return [p for p in self.parameters
                if not p.get("hasDefault", False) and p["name"] not in tables]

    def describe_errors(self):
        """The errors sp_describe_first_result_set raises about this procedure as (number,
        state, severity, text), derived as a server derives them from the body; [] when it
        can describe it."""
        if "branches" in self.body:
            first, second = self.body["branches"]
            return [(11512, 1, 16, f"The metadata could not be determined because the statement "
                     f"'{first}' in procedure '{self.name}' is not compatible with the statement "
                     f"'{second}' in procedure '{self.name}'.")]
        if "missingObject" in self.body:
            # Analysis fails on every path: the cause first, then the summary.
            return [(208, 1, 16, f"Invalid object name '{self.body['missingObject']}'."),
                    (11529, 1, 16, "The metadata could not be determined because every code path "
                     "results in an error; see previous errors for some of these.")]
        for key, statement in self.body.items():
            number, text = self.UNDESCRIBABLE[key]
            return [(number, 1, 16, text.format(statement, self.name))]
        if self.describe_error == "permissionDenied":
            database = self.database.name if self.database else ""
            return [(229, 5, 14, f"The EXECUTE permission was denied on the object '{self.name}', "
                     f"database '{database}', schema '{self.owner}'.")]
        if self.describe_error == "deadlock":
            # The process id is the session's; the stand-in has no real one to give.
            return [(1205, 51, 13, "Transaction (Process ID 52) was deadlocked on lock resources "
                     "with another process and has been chosen as the deadlock victim. Rerun the "
                     "transaction.")]
        return []


class Database:
    def __init__(self, data):
        self.name = data["name"]
        # User-defined types get ids from 257 up, in the order they are declared, as
        # sys.types numbers them after the system types.
        self.user_types = {}
        next_id = 257
        for entry in data.get("types", []):
            schema = entry.get("schema", "dbo")
            self.add_user_type(entry["name"], schema,
                               alias_type(entry["name"], schema, entry["base"], next_id))
            next_id += 1
        for entry in data.get("tableTypes", []):
            schema = entry.get("schema", "dbo")
            for column in entry.get("columns", []):
                sql_type(column["type"])
            self.add_user_type(entry["name"], schema,
                               TableType(entry["name"], schema, entry.get("columns", []), next_id))
            next_id += 1
        self.procedures = sorted(
            (Procedure(p, self) for p in data.get("procedures", [])),
            key=lambda p: (p.owner.casefold(), p.name.casefold(), p.owner, p.name))
        self.listing = None  # rows of sp_stored_procedures, built once
        self.by_name = {}
        for procedure in self.procedures:
            self.by_name.setdefault(fold(procedure.name), []).append(procedure)

    def add_user_type(self, name, schema, declared):
        self.user_types[fold(f"{schema}.{name}")] = declared
        self.user_types.setdefault(fold(name), declared)

    def resolve(self, text):
        """A parameter's or column's type: a user type of this database by [schema.]name,
        else a system type."""
        found = self.user_types.get(fold(text.replace("[", "").replace("]", "")))
        return found if found is not None else sql_type(text)

    def find(self, name, owner, search):
        """The procedure an exec names: under its owner, or without one the first of the
        schemas in search that has it."""
        candidates = self.by_name.get(fold(name), [])
        for schema in ([owner] if owner is not None else search):
            found = next((p for p in candidates if fold(p.owner) == fold(schema)), None)
            if found:
                return found
        return None

    def matching(self, name, owner, search, use_pattern):
        """The procedures a catalogue procedure reports: name and owner compared with LIKE, or
        with = when use_pattern is off; without an owner, those of the first schema in search
        that has any."""
        match = like if use_pattern else equal
        if name is None:
            named = self.procedures
        else:
            # A name without wildcards can only match the procedures of that name: no scan of
            # a large catalogue for each description.
            exact = not use_pattern or not any(char in name for char in "%_[")
            named = [p for p in (self.by_name.get(fold(name), []) if exact else self.procedures)
                     if match(name, p.name)]
        if owner is not None:
            return [p for p in named if match(owner, p.owner)]
        for schema in search:
            found = [p for p in named if fold(p.owner) == fold(schema)]
            if found:
                return found
        return []


class Catalogue:
    def __init__(self, path):
        with open(path, encoding="utf-8") as stream:
            data = json.load(stream)
        self.logins = {entry["login"]: entry for entry in data.get("logins", [])}
        for entry in self.logins.values():
            entry.setdefault("defaultSchema", "dbo")
        self.databases = [Database(d) for d in data.get("databases", [])]
        # A wrong type string fails here, not in the middle of a test.
        for database in self.databases:
            for text in {item["type"] for p in database.procedures
                         for item in p.parameters + p.result_columns}:
                if isinstance(database.resolve(text), TableType) and any(
                        c["type"] == text for p in database.procedures for c in p.result_columns):
                    raise ValueError(f"table type {text!r} as a result column")
                database.resolve(text)

    def database(self, name):
        return next((d for d in self.databases if d.name.casefold() == name.casefold()), None)

    def check_login(self, user, password, database):
        """(database, None) or (None, [error tokens]) as SQL Server answers a LOGIN7."""
        failed = tds.message(18456, 1, 14, f"Login failed for user '{user}'.")
        entry = self.logins.get(user)
        if entry is None or entry.get("password") != password:
            return None, [failed]
        wanted = database or entry.get("defaultDatabase") or self.databases[0].name
        found = self.database(wanted)
        if found is None:
            return None, [tds.message(
                4060, 1, 11, f'Cannot open database "{wanted}" requested by the login. '
                'The login failed.'), failed]
        return found, None


def fold(text):
    """A name as the case-insensitive collation compares it with =: letter case and trailing
    blanks do not count."""
    return text.rstrip(" ").casefold()


def equal(value, text):
    return fold(value) == fold(text)


def like(pattern, text):
    """T-SQL LIKE with %, _, [...] and [^...], case-insensitive as the database's collation."""
    return _like_regex(pattern).fullmatch(text) is not None


@functools.lru_cache(maxsize=256)
def _like_regex(pattern):
    regex, i = [], 0
    while i < len(pattern):
        char = pattern[i]
        end = pattern.find("]", i + 2) if char == "[" else -1
        if char == "%":
            regex.append(".*")
        elif char == "_":
            regex.append(".")
        elif end > 0:
            body = pattern[i + 1:end]
            negate = body.startswith("^")
            body = re.sub(r"([\\\[\]^])", r"\\\1", body[1:] if negate else body)
            regex.append("[" + ("^" if negate else "") + body + "]")
            i = end
        else:
            regex.append(re.escape(char))
        i += 1
    try:
        return re.compile("".join(regex), re.I | re.S)
    except re.error:  # a range such as [z-a] matches nothing
        return re.compile(r"(?!)")


# ---- catalogue procedure answers ---------------------------------------------

def _sysname(name):
    return tds.Column(name, tds.NVARCHAR, 256)


def _int(name, nullable=True):
    return tds.Column(name, tds.INTN, 4, nullable=nullable)


def _smallint(name, nullable=True):
    return tds.Column(name, tds.INTN, 2, nullable=nullable)


def _varchar(name, length):
    return tds.Column(name, tds.BIGVARCHR, length)


def _nvarchar(name, chars):
    return tds.Column(name, tds.NVARCHAR, 2 * chars)


def _bit(name, nullable=True):
    return tds.Column(name, tds.BITN, 1, nullable=nullable)


def _tinyint(name, nullable=True):
    return tds.Column(name, tds.INTN, 1, nullable=nullable)


STORED_PROCEDURES = [
    _sysname("PROCEDURE_QUALIFIER"), _sysname("PROCEDURE_OWNER"), _nvarchar("PROCEDURE_NAME", 134),
    _int("NUM_INPUT_PARAMS"), _int("NUM_OUTPUT_PARAMS"), _int("NUM_RESULT_SETS"),
    _varchar("REMARKS", 254), _smallint("PROCEDURE_TYPE"),
]

SPROC_COLUMNS = [
    _sysname("PROCEDURE_QUALIFIER"), _sysname("PROCEDURE_OWNER"), _nvarchar("PROCEDURE_NAME", 134),
    _sysname("COLUMN_NAME"), _smallint("COLUMN_TYPE"), _smallint("DATA_TYPE"), _sysname("TYPE_NAME"),
    _int("PRECISION"), _int("LENGTH"), _smallint("SCALE"), _smallint("RADIX"), _smallint("NULLABLE"),
    _varchar("REMARKS", 254), _nvarchar("COLUMN_DEF", 4000), _smallint("SQL_DATA_TYPE"),
    _smallint("SQL_DATETIME_SUB"), _int("CHAR_OCTET_LENGTH"), _int("ORDINAL_POSITION"),
    _varchar("IS_NULLABLE", 254), _tinyint("SS_DATA_TYPE"),
]

DESCRIBE_FIRST_RESULT_SET = [
    _bit("is_hidden", False), _int("column_ordinal", False), _sysname("name"),
    _bit("is_nullable", False), _int("system_type_id", False), _nvarchar("system_type_name", 256),
    _smallint("max_length", False), _tinyint("precision", False), _tinyint("scale", False),
    _sysname("collation_name"), _int("user_type_id"), _sysname("user_type_database"),
    _sysname("user_type_schema"), _sysname("user_type_name"),
    _nvarchar("assembly_qualified_type_name", 4000), _int("xml_collection_id"),
    _sysname("xml_collection_database"), _sysname("xml_collection_schema"),
    _sysname("xml_collection_name"), _bit("is_xml_document", False),
    _bit("is_case_sensitive", False), _bit("is_fixed_length_clr_type", False),
    _sysname("source_server"), _sysname("source_database"), _sysname("source_schema"),
    _sysname("source_table"), _sysname("source_column"), _bit("is_identity_column"),
    _bit("is_part_of_unique_key"), _bit("is_updateable"), _bit("is_computed_column"),
    _bit("is_sparse_column_set"), _smallint("ordinal_in_order_by_list"),
    _smallint("order_by_list_length"), _smallint("order_by_is_descending"),
    _int("tds_type_id", False), _int("tds_length", False), _int("tds_collation_id"),
    _tinyint("tds_collation_sort_id"),
]


def stored_procedures_rows(database, procedures=None):
    """sp_stored_procedures' rows for procedures (all of the database's by default)."""
    if database.listing is None:
        database.listing = {
            p: tds.row(STORED_PROCEDURES, [database.name, p.owner, p.name + ";1", -1, -1, -1, None, 2])
            for p in database.procedures}
        # Built before connections are forked, and sent without touching its rows.
        database.full_listing = tds.RowSet(database.listing.values())
    if procedures is None or procedures is database.procedures:
        return database.full_listing
    return [database.listing[p] for p in procedures]


# ODBC 3 codes that differ from ODBC 2 (DATA_TYPE, SQL_DATA_TYPE, SQL_DATETIME_SUB)
ODBC3_CODES = {"datetime": (93, 9, 3)}


def sproc_columns_rows(database, procedures, column=None, use_pattern=True, odbc_version=2):
    """sp_sproc_columns' rows for procedures: the return value, then the parameters, those
    whose name matches column when it is given."""
    match = like if use_pattern else equal
    rows = []
    for procedure in procedures:
        head = [database.name, procedure.owner, procedure.name + ";1"]
        rows.append(head + ["@RETURN_VALUE", 5, 4, "int", 10, 4, 0, 10, 0, None, None, 4, None,
                            None, 0, "NO", 56])
        for position, parameter in enumerate(procedure.parameters, 1):
            declared = procedure.type_of(parameter["type"])
            data_type, precision, length, scale, radix, sql_data_type, sub, octets, ss_type = \
                declared.catalogue(odbc_version)
            if odbc_version >= 3 and getattr(declared, "name", None) in ODBC3_CODES:
                data_type, sql_data_type, sub = ODBC3_CODES[declared.name]
            kind = parameter.get("columnType", 2 if parameter.get("output") else 1)
            rows.append(head + [
                parameter["name"], kind, parameter.get("dataType", data_type),
                parameter.get("typeName", declared.type_name()), precision,
                parameter.get("length", length), scale, radix, 1, None, None, sql_data_type, sub,
                octets, position, "YES", ss_type])
    if column is not None:
        rows = [values for values in rows if match(column, values[3])]
    # A procedure's rows share their first three values, and most parameters' values after the
    # name repeat across a catalogue: each such part is encoded once (one call may answer for
    # thousands of procedures).
    name_column = SPROC_COLUMNS[3]
    return [b"\xd1" + _sproc_columns_part(0, tuple(values[:3])) + name_column.encode(values[3])
            + _sproc_columns_part(4, tuple(values[4:])) for values in rows]


@functools.lru_cache(maxsize=65536)
def _sproc_columns_part(start, values):
    return b"".join(column.encode(value) for column, value in zip(SPROC_COLUMNS[start:], values))


def describe_rows(procedure):
    rows = []
    for ordinal, column in enumerate(procedure.result_columns, 1):
        declared = procedure.type_of(column["type"])
        type_id, precision, scale, tds_type = declared.describe()
        character = declared.is_character()
        max_length = declared.max_length()
        # For alias and CLR types the user type is named (system_type_name is the base type's);
        # for system types user_type_id repeats system_type_id and the names stay NULL.
        user_type = [type_id, None, None, None, None]
        if declared.user_type:
            user_type = [declared.user_type[0], procedure.database.name, declared.user_type[1],
                         declared.alias, None]
        elif declared.name in SqlType.CLR:
            clr_id, _, assembly = SqlType.CLR[declared.name]
            user_type = [clr_id, procedure.database.name if procedure.database else None, "sys",
                         declared.name, assembly + SqlType.CLR_ASSEMBLY]
        rows.append([
            False, ordinal, column.get("name") or None, column.get("nullable", True), type_id,
            declared.text(), max_length, precision, scale,
            tds.COLLATION_NAME if character else None, *user_type, None,
            None, None, None, False, False, False, None, None, None, None, None, False, None,
            False, False, False, None, None, None, tds_type,
            tds.PLP_LENGTH if max_length == -1 else max_length,
            int.from_bytes(tds.COLLATION[:4], "little") if character else None,
            tds.COLLATION[4] if character else None])
    return [tds.row(DESCRIBE_FIRST_RESULT_SET, values) for values in rows]


# sp_datatype_info_100 (ODBC 3 codes): TYPE_NAME, DATA_TYPE, PRECISION, LITERAL_PREFIX,
# LITERAL_SUFFIX, CREATE_PARAMS, NULLABLE, CASE_SENSITIVE, SEARCHABLE, UNSIGNED_ATTRIBUTE, MONEY,
# AUTO_INCREMENT, LOCAL_TYPE_NAME, MINIMUM_SCALE, MAXIMUM_SCALE, SQL_DATA_TYPE, SQL_DATETIME_SUB,
# NUM_PREC_RADIX, INTERVAL_PRECISION, USERTYPE
DATATYPE_INFO = [
    _sysname("TYPE_NAME"), _smallint("DATA_TYPE", False), _int("PRECISION"),
    _varchar("LITERAL_PREFIX", 32), _varchar("LITERAL_SUFFIX", 32), _varchar("CREATE_PARAMS", 32),
    _smallint("NULLABLE", False), _smallint("CASE_SENSITIVE", False), _smallint("SEARCHABLE", False),
    _smallint("UNSIGNED_ATTRIBUTE"), _smallint("MONEY", False), _smallint("AUTO_INCREMENT"),
    _sysname("LOCAL_TYPE_NAME"), _smallint("MINIMUM_SCALE"), _smallint("MAXIMUM_SCALE"),
    _smallint("SQL_DATA_TYPE", False), _smallint("SQL_DATETIME_SUB"), _int("NUM_PREC_RADIX"),
    _smallint("INTERVAL_PRECISION"), _smallint("USERTYPE"),
]

_TYPES_ODBC3 = [
    # name, data type, precision, prefix, suffix, params, case sensitive, searchable, unsigned,
    # money, min scale, max scale, sql data type, datetime sub, radix
    ("uniqueidentifier", -11, 36, "'", "'", None, 0, 2, None, 0, None, None, -11, None, None),
    ("varbinary", -3, 8000, "0x", None, "max length", 0, 2, None, 0, None, None, -3, None, None),
    ("bigint", -5, 19, None, None, None, 0, 2, 0, 0, 0, 0, -5, None, 10),
    ("tinyint", -6, 3, None, None, None, 0, 2, 1, 0, 0, 0, -6, None, 10),
    ("bit", -7, 1, None, None, None, 0, 2, None, 0, 0, 0, -7, None, None),
    ("nchar", -8, 4000, "N'", "'", "length", 0, 3, None, 0, None, None, -8, None, None),
    ("nvarchar", -9, 4000, "N'", "'", "max length", 0, 3, None, 0, None, None, -9, None, None),
    ("char", 1, 8000, "'", "'", "length", 0, 3, None, 0, None, None, 1, None, None),
    ("numeric", 2, 38, None, None, "precision,scale", 0, 2, 0, 0, 0, 38, 2, None, 10),
    ("decimal", 3, 38, None, None, "precision,scale", 0, 2, 0, 0, 0, 38, 3, None, 10),
    ("money", 3, 19, "$", None, None, 0, 2, 0, 1, 4, 4, 3, None, 10),
    ("int", 4, 10, None, None, None, 0, 2, 0, 0, 0, 0, 4, None, 10),
    ("smallint", 5, 5, None, None, None, 0, 2, 0, 0, 0, 0, 5, None, 10),
    ("float", 6, 53, None, None, None, 0, 2, 0, 0, None, None, 6, None, 2),
    ("real", 7, 24, None, None, None, 0, 2, 0, 0, None, None, 7, None, 2),
    ("varchar", 12, 8000, "'", "'", "max length", 0, 3, None, 0, None, None, 12, None, None),
    ("date", 91, 10, "'", "'", None, 0, 3, None, 0, None, None, 9, 1, None),
    ("datetime", 93, 23, "'", "'", None, 0, 3, None, 0, 3, 3, 9, 3, None),
]


def datatype_info_rows(data_type):
    rows = []
    for entry in _TYPES_ODBC3:
        name, code, precision, prefix, suffix, params, case, searchable, unsigned, money, \
            min_scale, max_scale, odbc_type, sub, radix = entry
        if data_type not in (0, code):
            continue
        rows.append([name, code, precision, prefix, suffix, params, 1, case, searchable, unsigned,
                     money, 0 if unsigned is not None else None, name, min_scale, max_scale,
                     odbc_type, sub, radix, None, 0])
    return [tds.row(DATATYPE_INFO, values) for values in rows]


# ---- arguments of the system procedures ----------------------------------------

# name: [(parameter, type, default)], as SQL Server declares them
SYSTEM_PROCEDURES = {
    "sp_stored_procedures": [
        ("@sp_name", "nvarchar", None), ("@sp_owner", "nvarchar", None),
        ("@sp_qualifier", "sysname", None), ("@fUsePattern", "bit", 1)],
    "sp_sproc_columns": [
        ("@procedure_name", "nvarchar", "%"), ("@procedure_owner", "nvarchar", None),
        ("@procedure_qualifier", "sysname", None), ("@column_name", "nvarchar", None),
        ("@ODBCVer", "int", 2), ("@fUsePattern", "bit", 1)],
    "sp_describe_first_result_set": [
        ("@tsql", "nvarchar", None), ("@params", "nvarchar", None),
        ("@browse_information_mode", "tinyint", 0)],
    "sp_datatype_info": [("@data_type", "int", 0), ("@ODBCVer", "tinyint", 2)],
    "sp_datatype_info_100": [("@data_type", "int", 0), ("@ODBCVer", "tinyint", 2)],
}


def bind(procedure, parameters, arguments):
    """{parameter: Argument} for a call, with SQL Server's errors for too many arguments,
    unknown names and a parameter given twice. parameters: the declared names in order."""
    bound = {}
    by_name = {name.casefold(): name for name in parameters}
    for position, given in enumerate(arguments):
        if given.name is None:
            if position >= len(parameters):
                raise SqlError(8144, 2, 16, f"Procedure or function {procedure} has too many "
                               "arguments specified.", procedure)
            name = parameters[position]
        else:
            name = by_name.get(given.name.casefold())
            if name is None:
                raise SqlError(8145, 2, 16, f"{given.name} is not a parameter for procedure "
                               f"{procedure}.", procedure)
            if name in bound:
                raise SqlError(8143, 1, 16, f"Parameter '{name}' was supplied multiple times.",
                               procedure)
        bound[name] = given
    return bound


def system_arguments(procedure, arguments):
    """{parameter without "@", lower case: value} for a system procedure, defaults filled in
    and values converted to the declared types."""
    declared = SYSTEM_PROCEDURES[procedure]
    bound = bind(procedure, [name for name, _, _ in declared], arguments)
    values = {}
    for name, kind, default in declared:
        given = bound.get(name)
        if given is None or given.kind == "default":
            value = default
        else:
            value = convert(given, kind)
        values[name[1:].lower()] = value
    return values


def convert(given, kind):
    if given.kind == "null":
        return None
    if kind in ("nvarchar", "sysname"):
        return given.value if isinstance(given.value, str) else str(given.value)
    value = given.value
    if isinstance(value, str):
        text = value.strip()
        if kind == "bit" and text.lower() in ("true", "false"):
            value = int(text.lower() == "true")
        else:
            try:
                value = int(text)
            except ValueError:
                source = "nvarchar" if given.kind in ("nvarchar", "name") else "varchar"
                raise SqlError(8114, 5, 16, f"Error converting data type {source} to {kind}.")
    value = int(value)
    return (1 if value else 0) if kind == "bit" else value
