"""A small ODBC client over unixODBC (ctypes), for tests that need what isql cannot show:
column types and sizes, native error numbers, timeouts, and, with wide=True, the
wide-character calls (SQLExecDirectW, SQLDescribeColW, SQLGetData with SQL_C_WCHAR,
SQLGetDiagRecW), which carry text as UTF-16 whatever the driver's client character set."""

import ctypes
import os

_odbc = ctypes.CDLL("libodbc.so.2")

HANDLE_ENV, HANDLE_DBC, HANDLE_STMT = 1, 2, 3
SUCCESS, SUCCESS_WITH_INFO, NO_DATA, ERROR, INVALID_HANDLE = 0, 1, 100, -1, -2
CODES = {SUCCESS: "SQL_SUCCESS", SUCCESS_WITH_INFO: "SQL_SUCCESS_WITH_INFO", NO_DATA: "SQL_NO_DATA",
         ERROR: "SQL_ERROR", INVALID_HANDLE: "SQL_INVALID_HANDLE"}
NTS, NULL_DATA, C_CHAR, C_WCHAR = -3, -1, 1, -8
ATTR_ODBC_VERSION, OV_ODBC3 = 200, 3
ATTR_LOGIN_TIMEOUT, ATTR_QUERY_TIMEOUT = 103, 0
FETCH_NEXT, FETCH_FIRST_USER, FETCH_FIRST_SYSTEM = 1, 31, 32

_handle = ctypes.c_void_p
_odbc.SQLAllocHandle.argtypes = [ctypes.c_short, _handle, ctypes.POINTER(_handle)]
_odbc.SQLFreeHandle.argtypes = [ctypes.c_short, _handle]
_odbc.SQLSetEnvAttr.argtypes = [_handle, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_odbc.SQLSetConnectAttr.argtypes = [_handle, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_odbc.SQLSetStmtAttr.argtypes = [_handle, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_odbc.SQLConnect.argtypes = [_handle, ctypes.c_char_p, ctypes.c_short, ctypes.c_char_p,
                             ctypes.c_short, ctypes.c_char_p, ctypes.c_short]
_odbc.SQLDriverConnect.argtypes = [_handle, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_short,
                                   ctypes.c_char_p, ctypes.c_short,
                                   ctypes.POINTER(ctypes.c_short), ctypes.c_ushort]
_odbc.SQLDisconnect.argtypes = [_handle]
_odbc.SQLExecDirect.argtypes = [_handle, ctypes.c_char_p, ctypes.c_int]
_odbc.SQLExecDirectW.argtypes = [_handle, ctypes.c_char_p, ctypes.c_int]
_odbc.SQLGetTypeInfo.argtypes = [_handle, ctypes.c_short]
_odbc.SQLDescribeCol.argtypes = _odbc.SQLDescribeColW.argtypes = [
    _handle, ctypes.c_ushort, ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short),
    ctypes.POINTER(ctypes.c_short), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_short), ctypes.POINTER(ctypes.c_short)]
_odbc.SQLGetDiagRec.argtypes = _odbc.SQLGetDiagRecW.argtypes = [
    ctypes.c_short, _handle, ctypes.c_short, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int),
    ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short)]
_odbc.SQLNumResultCols.argtypes = [_handle, ctypes.POINTER(ctypes.c_short)]
_odbc.SQLFetch.argtypes = [_handle]
_odbc.SQLGetData.argtypes = [_handle, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p,
                             ctypes.c_long, ctypes.POINTER(ctypes.c_long)]
_odbc.SQLMoreResults.argtypes = [_handle]
_odbc.SQLDataSources.argtypes = [
    _handle, ctypes.c_ushort, ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short),
    ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short)]


class OdbcError(Exception):
    """records: [(SQLSTATE, native error, message)]; rows: what was fetched before it."""

    def __init__(self, records, rows=None):
        super().__init__("; ".join(f"[{s}] ({n}) {m}" for s, n, m in records))
        self.records, self.rows = records, rows or []

    def natives(self):
        return [native for _, native, _ in self.records]

    def states(self):
        return [state for state, _, _ in self.records]


class _Text:
    """Text as the narrow or the wide calls take and give it: bytes of the driver's client
    character set, or UTF-16 in 2-byte SQLWCHARs (unixODBC's)."""

    def __init__(self, wide):
        self.wide, self.unit = wide, 2 if wide else 1

    def encode(self, text):
        return text.encode("utf-16-le") + b"\0\0" if self.wide else text.encode()

    def buffer(self, characters):
        return ctypes.create_string_buffer(characters * self.unit + self.unit)

    def decode(self, data):
        text = data.decode("utf-16-le", errors="replace") if self.wide else data.decode()
        return text.split("\0", 1)[0]

    def call(self, name):
        return getattr(_odbc, name + "W" if self.wide else name)


NARROW, WIDE = _Text(False), _Text(True)


def _diagnostics(kind, handle, text=NARROW):
    records = []
    for number in range(1, 20):
        state, native = text.buffer(5), ctypes.c_int()
        message, length = text.buffer(1024), ctypes.c_short()
        if text.call("SQLGetDiagRec")(kind, handle, number, state, ctypes.byref(native), message,
                                      1024, ctypes.byref(length)) not in (SUCCESS, SUCCESS_WITH_INFO):
            break
        records.append((text.decode(state.raw), native.value, text.decode(message.raw)))
    return records


def _check(result, kind, handle, rows=None, text=NARROW):
    if result not in (SUCCESS, SUCCESS_WITH_INFO, NO_DATA):
        raise OdbcError(_diagnostics(kind, handle, text), rows)
    return result


def _environment():
    env = _handle()
    _odbc.SQLAllocHandle(HANDLE_ENV, None, ctypes.byref(env))
    _odbc.SQLSetEnvAttr(env, ATTR_ODBC_VERSION, ctypes.c_void_p(OV_ODBC3), 0)
    return env


class Step:
    """One call of a batch's reading: its name, return code, diagnostics
    [(SQLSTATE, native error, message)] and the result it opened, if any."""

    def __init__(self, call, code, records, result):
        self.call, self.code, self.records, self.result = call, code, records, result

    def natives(self):
        return [native for _, native, _ in self.records]

    def __repr__(self):
        rows = None if self.result is None else len(self.result.rows)
        return f"Step({self.call}, {CODES.get(self.code, self.code)}, {self.natives()}, rows={rows})"


class Result:
    """columns: [(name, SQL type, column size, decimal digits, nullable)]; rows of texts."""

    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows

    def names(self):
        return [column[0] for column in self.columns]


class Connection:
    """Connects to a data source with a user and password (SQLConnect), or with a whole
    connection string (SQLDriverConnect) when dsn is None. info: the connection's diagnostics
    when it succeeded with information."""

    def __init__(self, dsn, user=None, password=None, login_timeout=None, wide=False,
                 connection_string=None):
        self.text = WIDE if wide else NARROW
        self.env, self.dbc = _environment(), _handle()
        _odbc.SQLAllocHandle(HANDLE_DBC, self.env, ctypes.byref(self.dbc))
        if login_timeout is not None:
            _odbc.SQLSetConnectAttr(self.dbc, ATTR_LOGIN_TIMEOUT, ctypes.c_void_p(login_timeout), 0)
        if connection_string is None:
            result = _odbc.SQLConnect(self.dbc, dsn.encode(), NTS, user.encode(), NTS,
                                      password.encode(), NTS)
        else:
            result = _odbc.SQLDriverConnect(self.dbc, None, connection_string.encode(), NTS,
                                            None, 0, None, 0)
        self.info = _diagnostics(HANDLE_DBC, self.dbc) if result == SUCCESS_WITH_INFO else []
        if result not in (SUCCESS, SUCCESS_WITH_INFO):
            records = _diagnostics(HANDLE_DBC, self.dbc)
            self._free()
            raise OdbcError(records)

    def execute(self, sql, query_timeout=None):
        """The first result of a batch; None when it opens no result set."""
        return self._run(lambda stmt: self.text.call("SQLExecDirect")(stmt, self.text.encode(sql), NTS),
                         query_timeout)

    def steps(self, sql):
        """Every step of a batch as the driver reports it: SQLExecDirect, then SQLMoreResults
        until it returns SQL_NO_DATA or the connection is gone, each as
        Step(call, return code, diagnostics, result); result: a Result when the step opened
        a result set, else None."""
        stmt = _handle()
        _odbc.SQLAllocHandle(HANDLE_STMT, self.dbc, ctypes.byref(stmt))
        try:
            found, call = [], "SQLExecDirect"
            code = self.text.call("SQLExecDirect")(stmt, self.text.encode(sql), NTS)
            while True:
                records = _diagnostics(HANDLE_STMT, stmt, self.text)
                result = None
                if code in (SUCCESS, SUCCESS_WITH_INFO):
                    result, more = self._read_result(stmt)
                    records += more
                found.append(Step(call, code, records, result))
                if code in (NO_DATA, INVALID_HANDLE) or len(found) > 10000 or any(
                        state.startswith("08") for state, _, _ in records):
                    return found
                code, call = _odbc.SQLMoreResults(stmt), "SQLMoreResults"
        finally:
            _odbc.SQLFreeHandle(HANDLE_STMT, stmt)

    def _read_result(self, stmt):
        """(Result or None, diagnostics of a fetch that failed) of the current result."""
        count = ctypes.c_short()
        if _odbc.SQLNumResultCols(stmt, ctypes.byref(count)) not in (SUCCESS, SUCCESS_WITH_INFO) \
                or count.value == 0:
            return None, []
        columns = [self._describe(stmt, i) for i in range(1, count.value + 1)]
        rows = []
        while True:
            code = _odbc.SQLFetch(stmt)
            if code == NO_DATA:
                return Result(columns, rows), []
            if code not in (SUCCESS, SUCCESS_WITH_INFO):
                return Result(columns, rows), _diagnostics(HANDLE_STMT, stmt, self.text)
            rows.append([self._value(stmt, i, rows) for i in range(1, count.value + 1)])

    def type_info(self, data_type):
        return self._run(lambda stmt: _odbc.SQLGetTypeInfo(stmt, data_type), None)

    def _run(self, start, query_timeout):
        stmt = _handle()
        _odbc.SQLAllocHandle(HANDLE_STMT, self.dbc, ctypes.byref(stmt))
        try:
            if query_timeout is not None:
                _odbc.SQLSetStmtAttr(stmt, ATTR_QUERY_TIMEOUT, ctypes.c_void_p(query_timeout), 0)
            text = self.text
            _check(start(stmt), HANDLE_STMT, stmt, text=text)
            count = ctypes.c_short()
            _check(_odbc.SQLNumResultCols(stmt, ctypes.byref(count)), HANDLE_STMT, stmt, text=text)
            if count.value == 0:
                return None
            columns = [self._describe(stmt, i) for i in range(1, count.value + 1)]
            rows = []
            while _check(_odbc.SQLFetch(stmt), HANDLE_STMT, stmt, rows, text) != NO_DATA:
                rows.append([self._value(stmt, i, rows) for i in range(1, count.value + 1)])
            while _check(_odbc.SQLMoreResults(stmt), HANDLE_STMT, stmt, rows, text) != NO_DATA:
                pass
            return Result(columns, rows)
        finally:
            _odbc.SQLFreeHandle(HANDLE_STMT, stmt)

    def _describe(self, stmt, number):
        text = self.text
        name, length = text.buffer(256), ctypes.c_short()
        kind, digits, nullable, size = ctypes.c_short(), ctypes.c_short(), ctypes.c_short(), ctypes.c_ulong()
        _check(text.call("SQLDescribeCol")(stmt, number, name, 256, ctypes.byref(length),
                                           ctypes.byref(kind), ctypes.byref(size),
                                           ctypes.byref(digits), ctypes.byref(nullable)),
               HANDLE_STMT, stmt, text=text)
        return (text.decode(name.raw), kind.value, size.value, digits.value, nullable.value)

    def _value(self, stmt, number, rows):
        text = self.text
        data, buffer, indicator = b"", text.buffer(2048), ctypes.c_long()
        room = len(buffer) - text.unit  # what a part holds besides its terminating zero
        while True:
            result = _check(_odbc.SQLGetData(stmt, number, C_WCHAR if text.wide else C_CHAR,
                                             buffer, len(buffer), ctypes.byref(indicator)),
                            HANDLE_STMT, stmt, rows, text)
            if result == NO_DATA:
                break
            if indicator.value == NULL_DATA:
                return None
            whole = result == SUCCESS and 0 <= indicator.value <= room
            data += buffer.raw[:indicator.value if whole else room]
            if result == SUCCESS:
                break
        return text.decode(data)

    def close(self):
        if self.dbc:
            _odbc.SQLDisconnect(self.dbc)
            self._free()

    def _free(self):
        _odbc.SQLFreeHandle(HANDLE_DBC, self.dbc)
        _odbc.SQLFreeHandle(HANDLE_ENV, self.env)
        self.dbc = self.env = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def data_sources(direction=FETCH_FIRST_USER):
    """Names of the configured data sources, user ones or system ones."""
    env, names = _environment(), []
    name, description = ctypes.create_string_buffer(256), ctypes.create_string_buffer(256)
    length1, length2 = ctypes.c_short(), ctypes.c_short()
    while _odbc.SQLDataSources(env, direction, name, len(name), ctypes.byref(length1), description,
                               len(description), ctypes.byref(length2)) in (SUCCESS, SUCCESS_WITH_INFO):
        names.append(name.value.decode())
        direction = FETCH_NEXT
    _odbc.SQLFreeHandle(HANDLE_ENV, env)
    return names


def forget_cached_configuration(folder):
    """unixODBC's libodbcinst keeps odbc.ini values for 20 seconds whatever file they came
    from; a write through it (to a scratch file in folder) empties that cache."""
    try:
        library = ctypes.CDLL("libodbcinst.so.2", mode=os.RTLD_NOLOAD)
    except OSError:
        return  # not loaded yet: nothing is cached
    library.SQLWritePrivateProfileString(b"TestEndpoint", None, None,
                                         os.path.join(folder, "cache-reset.ini").encode())
