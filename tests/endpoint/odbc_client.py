"""A small ODBC client over unixODBC (ctypes), for tests that need what isql cannot show:
column types and sizes, native error numbers, timeouts."""

import ctypes
import os

_odbc = ctypes.CDLL("libodbc.so.2")

HANDLE_ENV, HANDLE_DBC, HANDLE_STMT = 1, 2, 3
SUCCESS, SUCCESS_WITH_INFO, NO_DATA = 0, 1, 100
NTS, NULL_DATA, C_CHAR = -3, -1, 1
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
_odbc.SQLDisconnect.argtypes = [_handle]
_odbc.SQLExecDirect.argtypes = [_handle, ctypes.c_char_p, ctypes.c_int]
_odbc.SQLGetTypeInfo.argtypes = [_handle, ctypes.c_short]
_odbc.SQLNumResultCols.argtypes = [_handle, ctypes.POINTER(ctypes.c_short)]
_odbc.SQLDescribeCol.argtypes = [
    _handle, ctypes.c_ushort, ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short),
    ctypes.POINTER(ctypes.c_short), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_short), ctypes.POINTER(ctypes.c_short)]
_odbc.SQLFetch.argtypes = [_handle]
_odbc.SQLGetData.argtypes = [_handle, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p,
                             ctypes.c_long, ctypes.POINTER(ctypes.c_long)]
_odbc.SQLMoreResults.argtypes = [_handle]
_odbc.SQLGetDiagRec.argtypes = [
    ctypes.c_short, _handle, ctypes.c_short, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int),
    ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short)]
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


def _diagnostics(kind, handle):
    records = []
    for number in range(1, 20):
        state, native = ctypes.create_string_buffer(6), ctypes.c_int()
        text, length = ctypes.create_string_buffer(1024), ctypes.c_short()
        if _odbc.SQLGetDiagRec(kind, handle, number, state, ctypes.byref(native), text,
                               len(text), ctypes.byref(length)) not in (SUCCESS, SUCCESS_WITH_INFO):
            break
        records.append((state.value.decode(), native.value, text.value.decode(errors="replace")))
    return records


def _check(result, kind, handle, rows=None):
    if result not in (SUCCESS, SUCCESS_WITH_INFO, NO_DATA):
        raise OdbcError(_diagnostics(kind, handle), rows)
    return result


def _environment():
    env = _handle()
    _odbc.SQLAllocHandle(HANDLE_ENV, None, ctypes.byref(env))
    _odbc.SQLSetEnvAttr(env, ATTR_ODBC_VERSION, ctypes.c_void_p(OV_ODBC3), 0)
    return env


class Result:
    """columns: [(name, SQL type, column size, decimal digits, nullable)]; rows of texts."""

    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows

    def names(self):
        return [column[0] for column in self.columns]


class Connection:
    def __init__(self, dsn, user, password, login_timeout=None):
        self.env, self.dbc = _environment(), _handle()
        _odbc.SQLAllocHandle(HANDLE_DBC, self.env, ctypes.byref(self.dbc))
        if login_timeout is not None:
            _odbc.SQLSetConnectAttr(self.dbc, ATTR_LOGIN_TIMEOUT, ctypes.c_void_p(login_timeout), 0)
        result = _odbc.SQLConnect(self.dbc, dsn.encode(), NTS, user.encode(), NTS,
                                  password.encode(), NTS)
        if result not in (SUCCESS, SUCCESS_WITH_INFO):
            records = _diagnostics(HANDLE_DBC, self.dbc)
            self._free()
            raise OdbcError(records)

    def execute(self, sql, query_timeout=None):
        """The first result of a batch; None when it opens no result set."""
        return self._run(lambda stmt: _odbc.SQLExecDirect(stmt, sql.encode(), NTS), query_timeout)

    def type_info(self, data_type):
        return self._run(lambda stmt: _odbc.SQLGetTypeInfo(stmt, data_type), None)

    def _run(self, start, query_timeout):
        stmt = _handle()
        _odbc.SQLAllocHandle(HANDLE_STMT, self.dbc, ctypes.byref(stmt))
        try:
            if query_timeout is not None:
                _odbc.SQLSetStmtAttr(stmt, ATTR_QUERY_TIMEOUT, ctypes.c_void_p(query_timeout), 0)
            _check(start(stmt), HANDLE_STMT, stmt)
            count = ctypes.c_short()
            _check(_odbc.SQLNumResultCols(stmt, ctypes.byref(count)), HANDLE_STMT, stmt)
            if count.value == 0:
                return None
            columns = [self._describe(stmt, i) for i in range(1, count.value + 1)]
            rows = []
            while _check(_odbc.SQLFetch(stmt), HANDLE_STMT, stmt, rows) != NO_DATA:
                rows.append([self._text(stmt, i, rows) for i in range(1, count.value + 1)])
            while _check(_odbc.SQLMoreResults(stmt), HANDLE_STMT, stmt, rows) != NO_DATA:
                pass
            return Result(columns, rows)
        finally:
            _odbc.SQLFreeHandle(HANDLE_STMT, stmt)

    @staticmethod
    def _describe(stmt, number):
        name, length = ctypes.create_string_buffer(256), ctypes.c_short()
        kind, digits, nullable, size = ctypes.c_short(), ctypes.c_short(), ctypes.c_short(), ctypes.c_ulong()
        _check(_odbc.SQLDescribeCol(stmt, number, name, len(name), ctypes.byref(length),
                                    ctypes.byref(kind), ctypes.byref(size), ctypes.byref(digits),
                                    ctypes.byref(nullable)), HANDLE_STMT, stmt)
        return (name.value.decode(), kind.value, size.value, digits.value, nullable.value)

    @staticmethod
    def _text(stmt, number, rows):
        data, buffer, indicator = b"", ctypes.create_string_buffer(4096), ctypes.c_long()
        while True:
            result = _check(_odbc.SQLGetData(stmt, number, C_CHAR, buffer, len(buffer),
                                             ctypes.byref(indicator)), HANDLE_STMT, stmt, rows)
            if result == NO_DATA:
                break
            if indicator.value == NULL_DATA:
                return None
            data += buffer.value
            if result == SUCCESS:
                break
        return data.decode()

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
