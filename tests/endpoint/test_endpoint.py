"""The test endpoint, reached as the program reaches SQL Server: unixODBC, FreeTDS, TDS 7.4."""

import atexit
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import odbc_client as odbc  # noqa: E402

ENDPOINT = os.path.join(HERE, "tds_endpoint.py")
SALES = os.path.join(HERE, "fixtures", "sales.json")
ODDITIES = os.path.join(HERE, "fixtures", "oddities.json")
OWNERS = os.path.join(HERE, "fixtures", "owners.json")
# The procedures that the management tools add to dbo, marked as shipped in owners.json.
DIAGRAM_PROCEDURES = ["sp_alterdiagram", "sp_creatediagram", "sp_dropdiagram", "sp_helpdiagramdefinition",
                      "sp_helpdiagrams", "sp_renamediagram", "sp_upgraddiagrams"]
SAMPLES = os.path.join(HERE, "fixtures", "samples.json")
PASSWORD = "s3cret;{x}"

# unixODBC reads ODBCSYSINI once per process: one folder for all endpoints, with odbcinst.ini
# only; each endpoint's data sources come through ODBCINI, which is read afresh.
SYSTEM_FOLDER = tempfile.mkdtemp(prefix="endpoint-test-odbc-")
atexit.register(shutil.rmtree, SYSTEM_FOLDER, True)

SQL_INTEGER, SQL_SMALLINT, SQL_VARCHAR, SQL_WVARCHAR, SQL_TINYINT = 4, 5, 12, -9, -6


def wait_until(condition, limit=60):
    """Polls until condition() holds; False when it still does not after limit seconds, a limit
    no healthy run comes near."""
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


class Endpoint:
    """One endpoint process with its private ODBC configuration."""

    def __init__(self, fixture=SALES, *flags):
        self.folder = tempfile.mkdtemp(prefix="endpoint-test-")
        self.log = os.path.join(self.folder, "batches.log")
        self.errors = open(os.path.join(self.folder, "stderr"), "w+")
        self.process = subprocess.Popen(
            [sys.executable, ENDPOINT, "--fixture", fixture, "--log", self.log,
             "--odbc-config", self.folder, *flags],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("PORT "):
            self.stop()
            raise RuntimeError(f"endpoint did not start: {line!r} {self.stderr()}")
        self.port = int(line.split()[1])
        with open(os.path.join(self.folder, "odbc.ini"), "a") as ini:
            for name, database in (("Nowhere", "Nowhere"), ("NoDatabase", None)):
                ini.write(f"[{name}]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = {self.port}\n"
                          "TDS_Version = 7.4\n" + (f"Database = {database}\n" if database else "")
                          + "\n")
        shutil.copy(os.path.join(self.folder, "odbcinst.ini"), SYSTEM_FOLDER)
        self.environment = dict(os.environ, ODBCSYSINI=SYSTEM_FOLDER,
                                ODBCINI=os.path.join(self.folder, "odbc.ini"), HOME=self.folder)

    def __enter__(self):
        self.saved = {k: os.environ.get(k) for k in ("ODBCSYSINI", "ODBCINI")}
        os.environ.update(ODBCSYSINI=self.environment["ODBCSYSINI"],
                          ODBCINI=self.environment["ODBCINI"])
        odbc.forget_cached_configuration(self.folder)
        return self

    def __exit__(self, *_):
        for key, value in self.saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
        odbc.forget_cached_configuration(self.folder)
        self.stop()

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)
        self.process.stdout.close()
        self.errors.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def stderr(self):
        self.errors.flush()
        self.errors.seek(0)
        return self.errors.read()

    def batches(self):
        with open(self.log) as log:
            return [(entry["conn"], entry["sql"]) for entry in map(json.loads, log)]

    def connect(self, dsn="Sales", user="app", password=PASSWORD, **options):
        return odbc.Connection(dsn, user, password, **options)

    def isql(self, *statements, dsn="Sales", user="app", password=PASSWORD):
        """Runs statements through unixODBC's isql with SQLExecDirect; (exit code, output)."""
        done = subprocess.run(
            ["isql", "-b", "-v", "-e", "-c", "-d|", dsn, user, password],
            input="".join(s + "\n" for s in statements), capture_output=True, text=True,
            env=self.environment, timeout=60)
        return done.returncode, done.stdout + done.stderr


def isql_rows(output):
    """The data lines of isql's delimited output, split into fields."""
    return [line.split("|") for line in output.splitlines()
            if "|" in line and not line.startswith("[")]


def assert_sql_error(test, connection, command, native, text):
    with test.assertRaises(odbc.OdbcError) as raised:
        connection.execute(command)
    test.assertEqual(raised.exception.natives(), [native])
    test.assertIn(text, str(raised.exception))


def check_errors_with_and_without_noexec(test, connection, cases):
    """cases: (command, error number, text, whether compiling finds it). Under NOEXEC only
    the errors that compiling finds come; the other commands give nothing."""
    try:
        for noexec in ("OFF", "ON"):
            connection.execute(f"SET NOEXEC {noexec}")
            for command, native, text, compiled in cases:
                with test.subTest(command=command, noexec=noexec):
                    if noexec == "ON" and not compiled:
                        test.assertIsNone(connection.execute(command))
                    else:
                        assert_sql_error(test, connection, command, native, text)
    finally:
        connection.execute("SET NOEXEC OFF")


class LoginTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.endpoint = Endpoint(SALES).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.endpoint.__exit__()

    def test_login_with_the_fixture_password_through_isql(self):
        code, output = self.endpoint.isql("sp_stored_procedures")
        self.assertEqual(code, 0, output)
        self.assertIn("Sales|dbo|AddOrder;1|-1|-1|-1||2", output)

    def test_refused_logins_give_sql_servers_errors(self):
        cases = [
            ("Sales", "app", "s3cret", [18456], "Login failed for user 'app'."),
            ("Sales", "nobody", PASSWORD, [18456], "Login failed for user 'nobody'."),
            ("Nowhere", "app", PASSWORD, [4060, 18456],
             'Cannot open database "Nowhere" requested by the login. The login failed.'),
        ]
        for dsn, user, password, natives, text in cases:
            with self.subTest(dsn=dsn, user=user):
                with self.assertRaises(odbc.OdbcError) as raised:
                    self.endpoint.connect(dsn, user, password)
                self.assertEqual(sorted(n for n in raised.exception.natives() if n), natives)
                self.assertIn(text, str(raised.exception))
        code, output = self.endpoint.isql("sp_stored_procedures", password="wrong")
        self.assertNotEqual(code, 0)
        self.assertIn("Login failed for user 'app'.", output)
        with open(self.endpoint.log) as log:
            self.assertNotIn(PASSWORD, self.endpoint.stderr() + log.read())

    def test_one_data_source_per_database(self):
        # the test adds Nowhere and NoDatabase to what the endpoint wrote
        self.assertEqual(odbc.data_sources(odbc.FETCH_FIRST_USER),
                         ["Sales", "Empty", "Nowhere", "NoDatabase"])
        self.assertEqual(odbc.data_sources(odbc.FETCH_FIRST_SYSTEM), [])
        with open(self.endpoint.environment["ODBCINI"]) as ini:
            self.assertIn(f"[Empty]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = "
                          f"{self.endpoint.port}\nTDS_Version = 7.4\nDatabase = Empty\n", ini.read())

    def test_empty_database_field_means_the_logins_default(self):
        with self.endpoint.connect("NoDatabase") as connection:
            rows = connection.execute("sp_stored_procedures").rows
        self.assertEqual({row[0] for row in rows}, {"Sales"})
        with Endpoint(ODDITIES) as endpoint, endpoint.connect("NoDatabase", "report", "plain") as c:
            self.assertEqual(c.execute("sp_stored_procedures").rows[0][:3],
                             ["Odd", "dbo", "AllTypes;1"])


class CatalogueTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.endpoint = Endpoint(SALES).__enter__()
        cls.connection = cls.endpoint.connect()

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()
        cls.endpoint.__exit__()

    def test_stored_procedures_in_server_order_with_sql_servers_columns(self):
        code, output = self.endpoint.isql("sp_stored_procedures")
        self.assertEqual(code, 0, output)
        rows = isql_rows(output)
        self.assertEqual(rows[0], ["PROCEDURE_QUALIFIER", "PROCEDURE_OWNER", "PROCEDURE_NAME",
                                   "NUM_INPUT_PARAMS", "NUM_OUTPUT_PARAMS", "NUM_RESULT_SETS",
                                   "REMARKS", "PROCEDURE_TYPE"])
        self.assertEqual([(r[1], r[2]) for r in rows[1:]], [
            ("dbo", "AddOrder;1"), ("dbo", "Archive]Orders;1"), ("dbo", "Customer's Orders;1"),
            ("dbo", "GetCustomer;1"), ("dbo", "ListOrders;1"), ("dbo", "ListRegions;1"),
            ("dbo", "MonthlyReport;1"), ("dbo", "Order Totals;1"), ("dbo", "ProductSearch;1"),
            ("reporting", "Order Totals;1")])
        result = self.connection.execute("exec sp_stored_procedures")
        self.assertEqual([(c[1], c[2]) for c in result.columns], [
            (SQL_WVARCHAR, 128), (SQL_WVARCHAR, 128), (SQL_WVARCHAR, 134), (SQL_INTEGER, 10),
            (SQL_INTEGER, 10), (SQL_INTEGER, 10), (SQL_VARCHAR, 254), (SQL_SMALLINT, 5)])
        self.assertEqual(result.rows[0], ["Sales", "dbo", "AddOrder;1", "-1", "-1", "-1", None, "2"])

    def test_empty_database_lists_nothing(self):
        code, output = self.endpoint.isql("sp_stored_procedures", dsn="Empty")
        self.assertEqual(code, 0, output)
        self.assertEqual(len(isql_rows(output)), 1)  # the header alone

    def test_sproc_columns_through_isql_with_a_quote_in_the_name(self):
        code, output = self.endpoint.isql("sp_sproc_columns 'Customer''s Orders'")
        self.assertEqual(code, 0, output)
        rows = isql_rows(output)
        self.assertEqual(len(rows[0]), 20)
        self.assertEqual(rows[0][-1], "SS_DATA_TYPE")
        self.assertEqual(rows[1:], [
            ["Sales", "dbo", "Customer's Orders;1", "@RETURN_VALUE", "5", "4", "int", "10", "4",
             "0", "10", "0", "", "", "4", "", "", "0", "NO", "56"],
            ["Sales", "dbo", "Customer's Orders;1", "@CustomerId", "1", "4", "int", "10", "4",
             "0", "10", "1", "", "", "4", "", "", "1", "YES", "38"]])

    def test_sproc_columns_directions_types_and_owners(self):
        # (command, [(COLUMN_NAME, COLUMN_TYPE, DATA_TYPE, TYPE_NAME, LENGTH)] after @RETURN_VALUE)
        cases = [
            ("sp_sproc_columns 'GetCustomer'", [("@CustomerId", "1", "4", "int", "4"),
                                                ("@Name", "2", "-9", "nvarchar", "100"),
                                                ("@Balance", "2", "3", "money", "21")]),
            ("sp_sproc_columns 'ListOrders'", [("@CustomerId", "1", "-5", "bigint", "8"),
                                               ("@Status", "1", "-8", "nchar", "2")]),
            ("sp_sproc_columns 'Order Totals'", [("@CustomerId", "1", "4", "int", "4"),
                                                 ("@FromDate", "1", "11", "datetime", "16"),
                                                 ("@ToDate", "1", "-9", "date", "20")]),
            ("sp_sproc_columns 'Order Totals', @ODBCVer = 3",  # ODBC 3 codes for datetime
             [("@CustomerId", "1", "4", "int", "4"), ("@FromDate", "1", "93", "datetime", "16"),
              ("@ToDate", "1", "-9", "date", "20")]),
            ("sp_sproc_columns N'Order Totals', 'reporting'", [("@Year", "1", "5", "smallint", "2")]),
            ("sp_sproc_columns 'AddOrder'", [("@CustomerId", "1", "4", "int", "4"),
                                             ("@Amount", "1", "3", "decimal", "20"),
                                             ("@Note", "1", "12", "varchar", "0"),
                                             ("@OrderId", "2", "4", "int", "4")]),
            ("sp_sproc_columns N'Customer''s Orders', @procedure_owner = N'dbo', @fUsePattern = 0",
             [("@CustomerId", "1", "4", "int", "4")]),
            ("sp_sproc_columns 'ListRegions'", []),
            ("sp_sproc_columns 'NoSuchProcedure'", None),
        ]
        for command, parameters in cases:
            with self.subTest(command=command):
                result = self.connection.execute(command)
                self.assertEqual(result.columns[4][1:3], (SQL_SMALLINT, 5))  # COLUMN_TYPE
                self.assertEqual(result.columns[8][1], SQL_INTEGER)  # LENGTH
                rows = [(r[3], r[4], r[5], r[6], r[8]) for r in result.rows]
                if parameters is None:
                    self.assertEqual(rows, [])
                    continue
                self.assertEqual(rows[0], ("@RETURN_VALUE", "5", "4", "int", "4"))
                self.assertEqual(rows[1:], parameters)
                self.assertEqual([r[17] for r in result.rows],
                                 [str(i) for i in range(len(parameters) + 1)])

    def test_noexec_compiles_without_running(self):
        connection = self.connection
        self.assertIsNone(connection.execute("SET NOEXEC ON"))
        try:
            self.assertIsNone(connection.execute("exec [Order Totals] NULL, NULL, NULL"))
            self.assertIsNone(connection.execute("exec [Archive]]Orders] NULL, NULL"))
            self.assertIsNone(connection.execute("sp_stored_procedures"))
            self.assertIsNone(connection.execute("sp_sproc_columns 'ListOrders'"))
            probe = connection.execute("exec [ListOrders] NULL, NULL")  # probeReturnsColumns
            self.assertEqual(probe.names(), ["OrderId", "OrderDate", "Status", "Amount", "Notes",
                                             "RowGuid", "Shipped"])
            self.assertEqual(probe.rows, [])
            with self.endpoint.connect() as other:  # NOEXEC belongs to one connection
                self.assertEqual(len(other.execute("sp_stored_procedures").rows), 10)
            self.assertIsNone(connection.execute(
                "sp_describe_first_result_set N'exec [Customer''s Orders] NULL'"))
        finally:
            self.assertIsNone(connection.execute("SET NOEXEC OFF"))
        self.assertEqual(len(connection.execute("sp_stored_procedures").rows), 10)

    def test_calls_that_sql_server_refuses(self):
        # (command, error number, text, whether compiling finds it: under NOEXEC only those)
        cases = [
            ("exec [Order Totals] NULL, NULL, NULL, NULL", 8144,
             "Procedure or function Order Totals has too many arguments specified.", False),
            ("exec [Archive]]Orders] NULL", 201, "Procedure or function 'Archive]Orders' expects "
             "parameter '@Archived', which was not supplied.", False),
            ("exec [Archive] NULL", 2812, "Could not find stored procedure 'Archive'.", False),
            ("frobnicate", 2812, "Could not find stored procedure 'frobnicate'.", False),
            ("sp_describe_first_result_set N'exec [MonthlyReport] NULL, NULL'", 11526,
             "The metadata could not be determined because statement 'SELECT * FROM #Work' in "
             "procedure 'MonthlyReport' uses a temp table.", False),
            ("select 1", 102, "Incorrect syntax near 'select'.", True),
            ("SET FROBNICATE ON", 195, "'FROBNICATE' is not a recognized SET option.", True),
            ("exec [Order Totals] @CustomerId = 1, NULL", 119, "Must pass parameter number 2 "
             "and subsequent parameters as '@name = value'.", True),
            ("exec [Order Totals] @Unknown", 137, 'Must declare the scalar variable "@Unknown".',
             True),
        ]
        check_errors_with_and_without_noexec(self, self.connection, cases)

    def test_describe_first_result_set(self):
        result = self.connection.execute(
            "sp_describe_first_result_set N'exec [Order Totals] NULL, NULL, NULL'")
        self.assertEqual(result.names()[:10], [
            "is_hidden", "column_ordinal", "name", "is_nullable", "system_type_id",
            "system_type_name", "max_length", "precision", "scale", "collation_name"])
        self.assertEqual(len(result.names()), 39)
        self.assertEqual([row[:10] for row in result.rows], [
            ["0", "1", "Order Date", "0", "61", "datetime", "8", "23", "3", None],
            ["0", "2", "Total", "1", "106", "decimal(18,2)", "9", "18", "2", None],
            ["0", "3", "Customer", "1", "231", "nvarchar(40)", "80", "0", "0",
             "SQL_Latin1_General_CP1_CI_AS"]])
        unnamed = self.connection.execute("sp_describe_first_result_set N'exec ListRegions'")
        self.assertEqual([row[2] for row in unnamed.rows], ["RegionId", "Region", None])
        none = self.connection.execute(
            "sp_describe_first_result_set N'exec [GetCustomer] NULL, NULL, NULL'")
        self.assertEqual((len(none.columns), none.rows), (39, []))

    def test_running_a_procedure_returns_its_columns_without_rows(self):
        result = self.connection.execute("exec [Order Totals] NULL, NULL, NULL")
        self.assertEqual(result.names(), ["Order Date", "Total", "Customer"])
        self.assertEqual(result.rows, [])
        self.assertIsNone(self.connection.execute("exec GetCustomer 1, NULL, NULL"))


class OdditiesTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.endpoint = Endpoint(ODDITIES).__enter__()
        cls.connection = cls.endpoint.connect("Odd")

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()
        cls.endpoint.__exit__()

    def test_fixture_overrides_of_the_catalogue_codes(self):
        rows = self.connection.execute("sp_sproc_columns 'Semi;Colon;Name'").rows
        self.assertEqual([(r[2], r[3], r[4], r[5], r[6], r[8]) for r in rows], [
            ("Semi;Colon;Name;1", "@RETURN_VALUE", "5", "4", "int", "4"),
            ("Semi;Colon;Name;1", "@Result", "4", "4", "int", "4"),
            ("Semi;Colon;Name;1", "@Weird", "7", "4", "int", "4"),
            ("Semi;Colon;Name;1", "@Phone", "1", "-99", "PhoneNumber", "12345")])

    def test_sproc_columns_for_every_type(self):
        expected = {  # DATA_TYPE, PRECISION, LENGTH, SCALE (ODBC 2, as SQL Server answers)
            "@int": ("4", "10", "4", "0"), "@smallint": ("5", "5", "2", "0"),
            "@tinyint": ("-6", "3", "1", "0"), "@bigint": ("-5", "19", "8", "0"),
            "@bit": ("-7", "1", "1", None), "@char": ("1", "10", "10", None),
            "@varchar": ("12", "50", "50", None), "@varcharmax": ("12", "0", "0", None),
            "@nchar": ("-8", "10", "20", None), "@nvarchar": ("-9", "50", "100", None),
            "@nvarcharmax": ("-9", "0", "0", None), "@datetime": ("11", "23", "16", "3"),
            "@date": ("-9", "10", "20", None), "@decimal": ("3", "18", "20", "2"),
            "@numeric": ("2", "5", "7", "3"), "@money": ("3", "19", "21", "4"),
            "@float": ("6", "15", "8", None), "@real": ("7", "7", "4", None),
            "@uniqueidentifier": ("-11", "36", "16", None),
            "@varbinary": ("-3", "16", "16", None), "@varbinarymax": ("-3", "0", "0", None),
        }
        rows = self.connection.execute("exec sp_sproc_columns AllTypes").rows[1:]
        self.assertEqual({r[3]: (r[5], r[7], r[8], r[9]) for r in rows}, expected)

    def test_result_columns_of_every_type_as_freetds_reports_them(self):
        # (SQL type, column size, decimal digits) that the FreeTDS driver gives for each wire type
        expected = [
            (4, 10, 0), (5, 5, 0), (-6, 3, 0), (-5, 19, 0), (-7, 1, 0), (1, 10, 0), (12, 50, 0),
            (12, 0, 0), (-8, 10, 0), (-9, 50, 0), (-9, 0, 0), (93, 23, 3), (91, 10, 0),
            (2, 18, 2), (2, 5, 3), (3, 19, 4), (8, 53, 0), (7, 24, 0), (-11, 36, 0), (-3, 16, 0),
            (-3, 0, 0)]
        self.connection.execute("SET NOEXEC ON")
        try:
            probe = self.connection.execute("exec AllTypes " + ", ".join(["NULL"] * 21))
        finally:
            self.connection.execute("SET NOEXEC OFF")
        self.assertEqual(probe.names()[:3], ["int", "smallint", "tinyint"])
        self.assertEqual([c[1:4] for c in probe.columns], expected)
        described = self.connection.execute(
            "sp_describe_first_result_set N'exec AllTypes " + ", ".join(["NULL"] * 21) + "'")
        self.assertEqual([(r[5], r[6]) for r in described.rows], [
            ("int", "4"), ("smallint", "2"), ("tinyint", "1"), ("bigint", "8"), ("bit", "1"),
            ("char(10)", "10"), ("varchar(50)", "50"), ("varchar(max)", "-1"),
            ("nchar(10)", "20"), ("nvarchar(50)", "100"), ("nvarchar(max)", "-1"),
            ("datetime", "8"), ("date", "3"), ("decimal(18,2)", "9"), ("numeric(5,3)", "5"),
            ("money", "8"), ("float", "8"), ("real", "4"), ("uniqueidentifier", "16"),
            ("varbinary(16)", "16"), ("varbinary(max)", "-1")])

    def test_procedure_names_are_like_patterns(self):
        # SQL Server's sp_sproc_columns takes the name as a LIKE pattern: _ matches any character
        rows = self.connection.execute("sp_sproc_columns 'Get_Order'").rows
        self.assertEqual([(r[2], r[3]) for r in rows], [
            ("Get_Order;1", "@RETURN_VALUE"), ("Get_Order;1", "@Id"),
            ("GetXOrder;1", "@RETURN_VALUE"), ("GetXOrder;1", "@Key")])
        rows = self.connection.execute("sp_sproc_columns 'Get[_]Order'").rows
        self.assertEqual({r[2] for r in rows}, {"Get_Order;1"})

    def test_optional_parameters_and_a_described_failure_of_the_fixtures_own(self):
        self.assertIsNone(self.connection.execute("exec Lookup 1"))
        with self.assertRaises(odbc.OdbcError) as raised:
            self.connection.execute("sp_describe_first_result_set N'exec Lookup NULL, NULL'")
        self.assertEqual(raised.exception.natives(), [11514])

    def test_type_info_as_the_driver_asks_for_it(self):
        before = len(self.endpoint.batches())
        result = self.connection.type_info(4)
        self.assertEqual(self.endpoint.batches()[before:], [(1, "sp_datatype_info_100 4,3")])
        self.assertEqual([row[:3] for row in result.rows], [["int", "4", "10"]])
        self.assertEqual(len(self.connection.type_info(0).rows), 18)


def procedures_and_parameters(rows):
    """sp_sproc_columns rows as [(owner, procedure, [parameters after @RETURN_VALUE])]."""
    described = []
    for row in rows:
        if row[3] == "@RETURN_VALUE":
            described.append((row[1], row[2].rsplit(";", 1)[0], []))
        else:
            described[-1][2].append(row[3])
    return described


class OwnersTests(unittest.TestCase):
    """Names with wildcards, owners and letters outside ASCII, through the wide-character
    ODBC calls so that the names arrive as UTF-16 whatever the driver's client character set."""

    @classmethod
    def setUpClass(cls):
        cls.endpoint = Endpoint(OWNERS).__enter__()
        cls.connection = cls.endpoint.connect("Owners", wide=True)

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()
        cls.endpoint.__exit__()

    def noexec(self, on):
        self.assertIsNone(self.connection.execute(f"SET NOEXEC {'ON' if on else 'OFF'}"))

    def test_sproc_columns_patterns_owners_and_literals(self):
        get_order = ("dbo", "Get_Order", ["@Id"])
        get_x_order = ("dbo", "GetXOrder", ["@A", "@B", "@C"])
        dbo_totals = ("dbo", "Order Totals", ["@CustomerId"])
        reporting_totals = ("reporting", "Order Totals", ["@Region", "@Year"])
        report = ("dbo", "Отчёт", ["@Дата"])
        overview = ("dbo", "Übersicht", ["@Größe"])
        cases = [
            # _ % and [ are wildcards unless @fUsePattern = 0
            ("sp_sproc_columns 'Get_Order'", [get_order, get_x_order]),
            ("sp_sproc_columns N'Get_Order', N'dbo', @fUsePattern = 0", [get_order]),
            ("sp_sproc_columns N'Pct%Done'", [("dbo", "Pct%Done", ["@P"]),
                                              ("dbo", "PctXDone", ["@Q", "@R"])]),
            ("sp_sproc_columns @procedure_name = N'Pct%Done', @fUsePattern = 0",
             [("dbo", "Pct%Done", ["@P"])]),
            ("sp_sproc_columns N'Pct[^%]Done'", [("dbo", "PctXDone", ["@Q", "@R"])]),
            ("sp_sproc_columns N'get[w-y]order'", [get_x_order]),
            ("sp_sproc_columns N'Br[ket]'", []),
            ("sp_sproc_columns N'Br[[]ket]'", [("dbo", "Br[ket]", ["@B"])]),
            ("sp_sproc_columns N'Br[ket]', N'dbo', @fUsePattern = 0", [("dbo", "Br[ket]", ["@B"])]),
            ("sp_sproc_columns N'Archive]Orders', N'dbo', @fUsePattern = 0",
             [("dbo", "Archive]Orders", [])]),
            # = compares without letter case and trailing blanks, as the collation does
            ("sp_sproc_columns N'GET_ORDER  ', @fUsePattern = 0", [get_order]),
            # without an owner: the default schema (dbo), then dbo
            ("sp_sproc_columns N'order totals'", [dbo_totals]),
            ("sp_sproc_columns N'OrderSummary'", []),
            ("sp_sproc_columns N'OrderSummary', N'REPORTING', @fUsePattern = 0",
             [("reporting", "OrderSummary", ["@Year"])]),
            ("sp_sproc_columns N'Order Totals', N'reporting', @fUsePattern = 0", [reporting_totals]),
            ("sp_sproc_columns N'Order Totals', N'%'", [dbo_totals, reporting_totals]),
            ("sp_sproc_columns @procedure_owner = N'dbo', @procedure_name = N'Get_Order', "
             "@fUsePattern = 0", [get_order]),
            ("exec sys.sp_sproc_columns N'Get_Order', N'dbo', N'owners', NULL, 2, 0", [get_order]),
            ("sp_sproc_columns N'Get_Order', @procedure_qualifier = N'', @fUsePattern = 0", []),
            ("sp_sproc_columns N'sp_who', N'sys'", [("sys", "sp_who", ["@loginame"])]),
            # a literal without N is converted to Windows-1252: Cyrillic is lost, German is not
            ("sp_sproc_columns 'Отчёт'", []),
            ("sp_sproc_columns '?????'", []),
            ("sp_sproc_columns N'Отчёт', N'dbo', @fUsePattern = 0", [report]),
            ("sp_sproc_columns N'ОТЧЁТ'", [report]),
            ("sp_sproc_columns 'Übersicht', 'dbo', @fUsePattern = 0", [overview]),
            ("sp_sproc_columns N'übersicht'", [overview]),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                result = self.connection.execute(command)
                self.assertEqual(procedures_and_parameters(result.rows), expected)
                for row in result.rows:
                    self.assertEqual(row[0], "Owners")

    def test_sproc_columns_column_name_and_odbc_version(self):
        cases = [
            ("sp_sproc_columns N'GetXOrder', NULL, NULL, N'@B'", ["@B"]),
            ("sp_sproc_columns N'GetXOrder', @column_name = N'@[AC]'", ["@A", "@C"]),
            ("sp_sproc_columns N'GetXOrder', @column_name = N'@_', @fUsePattern = 0", []),
            ("sp_sproc_columns N'GetXOrder', @column_name = N'@return%'", ["@RETURN_VALUE"]),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                self.assertEqual([r[3] for r in self.connection.execute(command).rows], expected)
        # sysname is nvarchar(128) under its own name
        rows = self.connection.execute("sp_sproc_columns N'sp_who', N'sys', @ODBCVer = 3").rows
        self.assertEqual(rows[1][3:9], ["@loginame", "1", "-9", "sysname", "128", "256"])

    def test_stored_procedures_arguments(self):
        everything = [
            ("dbo", "Archive]Orders"), ("dbo", "Br[ket]"), ("dbo", "Get_Order"),
            ("dbo", "GetXOrder"), ("dbo", "Order Totals"), ("dbo", "Pct%Done"),
            ("dbo", "PctXDone")] + [("dbo", name) for name in DIAGRAM_PROCEDURES] + [
            ("dbo", "Übersicht"), ("dbo", "Отчёт"),
            ("reporting", "Order Totals"), ("reporting", "OrderSummary"),
            ("sys", "sp_columns"), ("sys", "sp_help"), ("sys", "sp_who")]
        cases = [
            ("sp_stored_procedures", everything),
            ("exec sp_stored_procedures NULL, NULL, N'Owners', 1", everything),
            ("sp_stored_procedures NULL, NULL, N''", []),
            ("sp_stored_procedures N'Order Totals'", [("dbo", "Order Totals")]),
            ("sp_stored_procedures N'Order Totals', N'%'",
             [("dbo", "Order Totals"), ("reporting", "Order Totals")]),
            ("sp_stored_procedures @sp_owner = N'reporting'",
             [("reporting", "Order Totals"), ("reporting", "OrderSummary")]),
            # the default schema, then sys, then dbo
            ("sp_stored_procedures N'sp_who'", [("sys", "sp_who")]),
            ("sp_stored_procedures N'OrderSummary'", []),
            ("sp_stored_procedures @sp_name = N'sp[_]%', @sp_owner = N'SYS'",
             [("sys", "sp_columns"), ("sys", "sp_help"), ("sys", "sp_who")]),
            ("sp_stored_procedures 'Pct%Done'", [("dbo", "Pct%Done"), ("dbo", "PctXDone")]),
            ("sp_stored_procedures N'Pct%Done', @fUsePattern = 0", [("dbo", "Pct%Done")]),
            ("sp_stored_procedures N'Br[ket]', N'dbo', NULL, 0", [("dbo", "Br[ket]")]),
            ("sp_stored_procedures N'Отчёт'", [("dbo", "Отчёт")]),
            ("sp_stored_procedures 'Отчёт'", []),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                rows = self.connection.execute(command).rows
                self.assertEqual([(r[1], r[2].rsplit(";", 1)[0]) for r in rows], expected)
                self.assertTrue(all(r[2].endswith(";1") for r in rows))

    def test_shipped_procedures_are_the_marked_ones_of_user_schemas(self):
        # The diagram procedures are marked; sys's own are not rows of sys.procedures.
        query = "SELECT SCHEMA_NAME(schema_id) AS owner, name FROM sys.procedures WHERE is_ms_shipped = 1"
        for command in (query, query.lower(), "select schema_name( schema_id ) as owner , name\n"
                        "from sys.procedures where is_ms_shipped=1"):
            with self.subTest(command=command):
                result = self.connection.execute(command)
                self.assertEqual(result.names(), ["owner", "name"])
                # SCHEMA_NAME() may be NULL, sys.procedures.name never is (SQL_WVARCHAR, 128).
                self.assertEqual([c[1:3] + (c[4],) for c in result.columns], [(-9, 128, 1), (-9, 128, 0)])
                self.assertEqual(sorted(tuple(r) for r in result.rows),
                                 [("dbo", name) for name in DIAGRAM_PROCEDURES])
        # Compiled, not run: no result set.
        self.connection.execute("SET NOEXEC ON")
        try:
            self.assertIsNone(self.connection.execute(query))
        finally:
            self.connection.execute("SET NOEXEC OFF")

    def test_catalogue_argument_errors(self):
        # (command, error number, text, whether compiling finds it: under NOEXEC only those)
        cases = [
            ("sp_sproc_columns @fUsePattern = 0, N'Get_Order'", 119,
             "Must pass parameter number 2 and subsequent parameters as '@name = value'.", True),
            ("sp_stored_procedures @sp_name = @name", 137,
             'Must declare the scalar variable "@name".', True),
            ("sp_sproc_columns N'Get_Order', @owner = N'dbo'", 8145,
             "@owner is not a parameter for procedure sp_sproc_columns.", False),
            ("sp_sproc_columns N'x', N'dbo', NULL, NULL, 2, 0, 7", 8144,
             "Procedure or function sp_sproc_columns has too many arguments specified.", False),
            ("sp_stored_procedures N'x', @SP_NAME = N'y'", 8143,
             "Parameter '@sp_name' was supplied multiple times.", False),
            ("sp_sproc_columns N'x', @fUsePattern = N'yes'", 8114,
             "Error converting data type nvarchar to bit.", False),
            ("sp_sproc_columns N'Get_Order', @procedure_qualifier = N'Sales'", 15250,
             "The database name component of the object qualifier must be the name of the "
             "current database.", False),
            ("sp_stored_procedures NULL, NULL, N'master'", 15250,
             "The database name component of the object qualifier must be the name of the "
             "current database.", False),
        ]
        check_errors_with_and_without_noexec(self, self.connection, cases)

    def test_exec_resolves_names_as_sql_server_does(self):
        # (command, result columns or the error number and text); under NOEXEC every one of
        # them compiles and gives no result set: the procedure is found only when it runs
        cases = [
            ("exec [reporting].[Order Totals] NULL, NULL", ["Region", "Total"]),
            ("exec reporting.[Order Totals] @Year = 2024, @Region = N'Nord'", ["Region", "Total"]),
            ("exec [Order Totals] NULL", ["Order Date", "Total"]),
            ("exec dbo.[Order Totals] NULL", ["Order Date", "Total"]),
            ("exec [Owners].[reporting].[OrderSummary] NULL", ["Year"]),
            ("exec [dbo].[Archive]]Orders]", ["Id"]),
            ("exec [Br[ket]]] NULL", ["Bracket"]),  # ] doubled inside brackets, [ as it is
            ("exec [Pct%Done] NULL", ["P"]),
            ("exec [Get_Order] NULL", ["OrderId"]),
            ("exec Отчёт NULL", ["Сумма"]),
            ("exec [dbo].[Übersicht] @Größe = 1", ["Straße"]),
            ("exec sp_who NULL", None),  # sys
            ("exec OrderSummary NULL", (2812, "Could not find stored procedure 'OrderSummary'.")),
            ("exec [dbo].[OrderSummary] NULL",
             (2812, "Could not find stored procedure 'dbo.OrderSummary'.")),
            ("exec [reporting].[Nowhere]", (2812, "Could not find stored procedure 'reporting.Nowhere'.")),
            ("exec [Нет]", (2812, "Could not find stored procedure 'Нет'.")),
            ("exec [reporting].[Order Totals] NULL", (201, "Procedure or function 'Order Totals' "
                                                      "expects parameter '@Year', which was not supplied.")),
            ("exec [Get_Order] NULL, NULL", (8144, "Procedure or function Get_Order has too many "
                                                    "arguments specified.")),
        ]
        try:
            for noexec in (False, True):
                self.noexec(noexec)
                for command, expected in cases:
                    with self.subTest(command=command, noexec=noexec):
                        if noexec:
                            self.assertIsNone(self.connection.execute(command))
                        elif isinstance(expected, tuple):
                            assert_sql_error(self, self.connection, command, *expected)
                        else:
                            result = self.connection.execute(command)
                            self.assertEqual(result and result.names(), expected)
        finally:
            self.noexec(False)

    def test_describe_first_result_set_resolves_names_like_exec(self):
        cases = [
            ("sp_describe_first_result_set N'exec [reporting].[Order Totals] NULL, NULL'",
             [("Region", "nvarchar(20)", "40"), ("Total", "decimal(18,2)", "9")]),
            ("sp_describe_first_result_set N'exec [Order Totals] NULL'",
             [("Order Date", "datetime", "8"), ("Total", "money", "8")]),
            ("sp_describe_first_result_set @tsql = N'exec [Отчёт] NULL'", [("Сумма", "money", "8")]),
            ("sp_describe_first_result_set N'exec dbo.Übersicht NULL'",
             [("Straße", "nvarchar(40)", "80")]),
            ("sp_describe_first_result_set 'exec [Отчёт] NULL'",
             (2812, "Could not find stored procedure '?????'.")),
            ("sp_describe_first_result_set N'exec OrderSummary NULL'",
             (2812, "Could not find stored procedure 'OrderSummary'.")),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                if isinstance(expected, tuple):
                    assert_sql_error(self, self.connection, command, *expected)
                else:
                    rows = self.connection.execute(command).rows
                    self.assertEqual([(r[2], r[5], r[6]) for r in rows], expected)

    def test_catalogue_results_carry_sql_servers_types(self):
        # (SQL type, column size) as FreeTDS reports each documented column type:
        # sysname is nvarchar(128)
        sysname, smallint, integer = (SQL_WVARCHAR, 128), (SQL_SMALLINT, 5), (SQL_INTEGER, 10)
        varchar254 = (SQL_VARCHAR, 254)
        cases = [
            ("sp_sproc_columns N'Get_Order'", [
                sysname, sysname, (SQL_WVARCHAR, 134), sysname, smallint, smallint, sysname,
                integer, integer, smallint, smallint, smallint, varchar254,
                (SQL_WVARCHAR, 4000), smallint, smallint, integer, integer, varchar254,
                (SQL_TINYINT, 3)]),
            ("sp_stored_procedures", [
                sysname, sysname, (SQL_WVARCHAR, 134), integer, integer, integer, varchar254,
                smallint]),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                self.assertEqual([c[1:3] for c in self.connection.execute(command).columns],
                                 expected)
        described = self.connection.execute("sp_describe_first_result_set N'exec Отчёт NULL'")
        self.assertEqual([c[1:3] for c in described.columns[2:6]],
                         [sysname, (-7, 1), integer, (SQL_WVARCHAR, 256)])

    def test_names_outside_ascii_arrive_intact_and_are_logged(self):
        result = self.connection.execute("exec [Отчёт] NULL")
        self.assertEqual(result.columns[0][:2], ("Сумма", 3))  # money as SQL_DECIMAL
        with self.endpoint.connect("Owners", wide=True) as other:
            other.execute("sp_sproc_columns N'Übersicht', N'dbo', @fUsePattern = 0")
        self.assertIn("sp_sproc_columns N'Übersicht', N'dbo', @fUsePattern = 0",
                      [sql for _, sql in self.endpoint.batches()])


class SamplesTests(unittest.TestCase):
    """Procedures of the kind the public sample databases hold: the newer date and time types,
    xml, CLR types, alias types, table-valued parameters, and bodies the server cannot describe."""

    @classmethod
    def setUpClass(cls):
        cls.endpoint = Endpoint(SAMPLES).__enter__()
        cls.connection = cls.endpoint.connect("Samples")

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()
        cls.endpoint.__exit__()

    def parameters(self, procedure, owner, odbc_version=None):
        """{parameter: (COLUMN_TYPE, DATA_TYPE, TYPE_NAME, PRECISION, LENGTH, SCALE, RADIX,
        SQL_DATA_TYPE, SQL_DATETIME_SUB, CHAR_OCTET_LENGTH, SS_DATA_TYPE)} as the program asks."""
        version = "" if odbc_version is None else f", @ODBCVer = {odbc_version}"
        rows = self.connection.execute(f"sp_sproc_columns N'{procedure}', N'{owner}'{version}, "
                                       "@fUsePattern = 0").rows
        return {r[3]: (r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[14], r[15], r[16], r[19])
                for r in rows[1:]}

    def test_sproc_columns_with_the_default_odbc_version(self):
        # ODBC 2 has no date or time type but datetime: date, time, datetime2 and
        # datetimeoffset come as nvarchar of their literal's length (LENGTH in bytes) under
        # their own TYPE_NAME; an alias type under its own name with its base type's codes.
        cases = [
            ("GetOpeningHours", "Application", {
                "@Day": ("1", "-9", "date", "10", "20", None, None, "-9", None, "20", "0"),
                "@AtTime": ("1", "-9", "time", "16", "32", None, None, "-9", None, "32", "0"),
                "@Precise": ("1", "-9", "time", "12", "24", None, None, "-9", None, "24", "0"),
                "@Whole": ("1", "-9", "time", "8", "16", None, None, "-9", None, "16", "0")}),
            ("LogEvent", "Sequences", {
                "@At": ("1", "-9", "datetimeoffset", "34", "68", None, None, "-9", None, "68", "0"),
                "@Duration": ("1", "-9", "time", "12", "24", None, None, "-9", None, "24", "0"),
                "@Recorded": ("2", "-9", "datetime2", "23", "46", None, None, "-9", None, "46",
                              "0")}),
            ("GetSaleUpdates", "Integration", {
                "@LastCutoff": ("1", "-9", "datetime2", "27", "54", None, None, "-9", None, "54",
                                "0"),
                "@NewCutoff": ("1", "-9", "datetime2", "27", "54", None, None, "-9", None, "54",
                               "0")}),
            ("InsertCustomerOrders", "Website", {
                "@Orders": ("1", "-153", "OrderList", None, "0", None, None, "-153", None, None,
                            "0"),
                "@OrderLines": ("1", "-153", "OrderLineList", None, "0", None, None, "-153", None,
                                None, "0"),
                "@OrdersCreatedByPersonID": ("1", "4", "int", "10", "4", "0", "10", "4", None,
                                             None, "38"),
                "@SalespersonPersonID": ("1", "4", "int", "10", "4", "0", "10", "4", None, None,
                                         "38")}),
            ("uspUpdatePersonContact", "Person", {
                "@BusinessEntityID": ("1", "4", "int", "10", "4", "0", "10", "4", None, None,
                                      "38"),
                "@FirstName": ("1", "-9", "Name", "50", "100", None, None, "-9", None, "100",
                               "39"),
                "@LastName": ("1", "-9", "Name", "50", "100", None, None, "-9", None, "100", "39"),
                "@PhoneNumber": ("1", "-9", "Phone", "25", "50", None, None, "-9", None, "50",
                                 "39"),
                "@AccountNumber": ("2", "-9", "AccountNumber", "15", "30", None, None, "-9", None,
                                   "30", "39")}),
            ("uspUpdateEmployeeLogin", "HumanResources", {
                "@BusinessEntityID": ("1", "4", "int", "10", "4", "0", "10", "4", None, None,
                                      "38"),
                "@OrganizationNode": ("1", "-3", "hierarchyid", "892", "892", None, None, "-3",
                                      None, "892", "0"),
                "@LoginID": ("1", "-9", "nvarchar", "256", "512", None, None, "-9", None, "512",
                             "39"),
                "@JobTitle": ("1", "-9", "nvarchar", "50", "100", None, None, "-9", None, "100",
                              "39"),
                "@HireDate": ("1", "11", "datetime", "23", "16", "3", None, "9", "3", None, "111"),
                "@CurrentFlag": ("1", "-7", "Flag", "1", "1", None, None, "-7", None, None,
                                 "50")}),
            ("UpdateProductPhoto", "Production", {
                "@ProductPhotoID": ("1", "4", "int", "10", "4", "0", "10", "4", None, None, "38"),
                "@LargePhoto": ("1", "-3", "varbinary", "0", "0", None, None, "-3", None, "0",
                                "37"),
                "@LargePhotoFileName": ("1", "-9", "nvarchar", "50", "100", None, None, "-9",
                                        None, "100", "39"),
                "@Notes": ("1", "12", "varchar", "0", "0", None, None, "12", None, "0", "39"),
                "@Caption": ("1", "-9", "nvarchar", "0", "0", None, None, "-9", None, "0",
                             "39")}),
            ("GetProductModel", "Production", {
                "@ProductModelID": ("1", "4", "int", "10", "4", "0", "10", "4", None, None, "38"),
                "@Instructions": ("1", "-10", "xml", "0", "0", None, None, "-10", None, "0",
                                  "0")}),
            ("GetCustomerBalance", "Sales", {
                "@CustomerID": ("1", "4", "int", "10", "4", "0", "10", "4", None, None, "38"),
                "@Balance": ("2", "3", "money", "19", "21", "4", "10", "3", None, None, "110"),
                "@CreditLimit": ("2", "3", "smallmoney", "10", "12", "4", "10", "3", None, None,
                                 "110")}),
            ("AddRoleMemberIfNonexistent", "Application", {
                "@RoleName": ("1", "-9", "sysname", "128", "256", None, None, "-9", None, "256",
                              "39"),
                "@UserName": ("1", "-9", "sysname", "128", "256", None, None, "-9", None, "256",
                              "39")}),
        ]
        for procedure, owner, expected in cases:
            with self.subTest(procedure=procedure):
                self.assertEqual(self.parameters(procedure, owner), expected)

    def test_sproc_columns_with_odbc_3(self):
        # ODBC 3 has SQL_SS_TIME2, SQL_TYPE_TIMESTAMP and SQL_SS_TIMESTAMPOFFSET, with the
        # literal's length, the binary structure's size and the scale; SQL_SS_XML, SQL_SS_UDT;
        # a table type is SQL_SS_TABLE in both versions.
        cases = [
            ("GetOpeningHours", "Application", "@AtTime",
             ("1", "-154", "time", "16", "10", "7", None, "-154", None, None, "0")),
            ("GetOpeningHours", "Application", "@Whole",
             ("1", "-154", "time", "8", "10", "0", None, "-154", None, None, "0")),
            ("LogEvent", "Sequences", "@Recorded",
             ("2", "93", "datetime2", "23", "16", "3", None, "9", "3", None, "0")),
            ("LogEvent", "Sequences", "@At",
             ("1", "-155", "datetimeoffset", "34", "20", "7", None, "-155", None, None, "0")),
            ("GetProductModel", "Production", "@Instructions",
             ("1", "-152", "xml", "0", "0", None, None, "-152", None, "0", "0")),
            ("uspUpdateEmployeeLogin", "HumanResources", "@OrganizationNode",
             ("1", "-151", "hierarchyid", "892", "892", None, None, "-151", None, "892", "0")),
            ("InsertCustomerOrders", "Website", "@Orders",
             ("1", "-153", "OrderList", None, "0", None, None, "-153", None, None, "0")),
            ("uspUpdatePersonContact", "Person", "@FirstName",
             ("1", "-9", "Name", "50", "100", None, None, "-9", None, "100", "39")),
        ]
        for procedure, owner, parameter, expected in cases:
            with self.subTest(procedure=procedure, parameter=parameter):
                self.assertEqual(self.parameters(procedure, owner, 3)[parameter], expected)

    def test_one_name_in_two_schemas_and_a_name_that_starts_with_a_digit(self):
        cases = [
            ("sp_sproc_columns N'GetOrders', N'dbo', @fUsePattern = 0", ["@CustomerID"]),
            ("sp_sproc_columns N'GetOrders', N'Sales', @fUsePattern = 0",
             ["@CustomerID", "@FromDate"]),
            ("sp_sproc_columns N'2020Report', N'dbo', @fUsePattern = 0", ["@Year"]),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                self.assertEqual([r[3] for r in self.connection.execute(command).rows[1:]],
                                 expected)
        self.assertEqual(self.connection.execute("exec [dbo].[2020Report] NULL").names(),
                         ["Month", "Total"])
        self.assertEqual(self.connection.execute("exec [Sales].[GetOrders] NULL, NULL").names(),
                         ["OrderID", "Total"])

    def describe(self, probe):
        """(name, system_type_id, system_type_name, max_length, precision, scale,
        collation_name, user_type_id, user_type_database, user_type_schema, user_type_name,
        assembly_qualified_type_name present, tds_type_id, tds_length) of each column."""
        rows = self.connection.execute("sp_describe_first_result_set N'"
                                       + probe.replace("'", "''") + "'").rows
        return [(r[2], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13],
                 r[14] is not None, r[35], r[36]) for r in rows]

    def test_describe_first_result_set_of_the_newer_types(self):
        latin = "SQL_Latin1_General_CP1_CI_AS"
        cases = [
            ("exec [Application].[GetOpeningHours] NULL, NULL, NULL, NULL", [
                # precision: the literal's characters; max_length: the bytes stored at the scale
                ("OpensAt", "41", "time(0)", "3", "8", "0", None, "41", None, None, None, False,
                 "41", "3"),
                ("ClosesAt", "41", "time(7)", "5", "16", "7", None, "41", None, None, None, False,
                 "41", "5"),
                ("ValidFrom", "42", "datetime2(7)", "8", "27", "7", None, "42", None, None, None,
                 False, "42", "8"),
                ("ValidTo", "42", "datetime2(0)", "6", "19", "0", None, "42", None, None, None,
                 False, "42", "6"),
                ("ChangedWhen", "43", "datetimeoffset(7)", "10", "34", "7", None, "43", None, None,
                 None, False, "43", "10"),
                ("ChangedWhenShort", "43", "datetimeoffset(0)", "8", "26", "0", None, "43", None,
                 None, None, False, "43", "8"),
                ("Day", "40", "date", "3", "10", "0", None, "40", None, None, None, False, "40",
                 "3")]),
            ("exec [Production].[GetProductModel] NULL", [
                ("ProductModelID", "56", "int", "4", "10", "0", None, "56", None, None, None,
                 False, "38", "4"),
                ("CatalogDescription", "241", "xml", "-1", "0", "0", None, "241", None, None,
                 None, False, "241", "65535"),
                ("LargePhoto", "165", "varbinary(max)", "-1", "0", "0", None, "165", None, None,
                 None, False, "165", "65535"),
                ("Notes", "167", "varchar(max)", "-1", "0", "0", latin, "167", None, None, None,
                 False, "167", "65535"),
                ("Summary", "231", "nvarchar(max)", "-1", "0", "0", latin, "231", None, None,
                 None, False, "231", "65535")]),
            ("exec [dbo].[uspGetEmployeeManagers] NULL", [
                ("RecursionLevel", "56", "int", "4", "10", "0", None, "56", None, None, None,
                 False, "38", "4"),
                ("BusinessEntityID", "56", "int", "4", "10", "0", None, "56", None, None, None,
                 False, "38", "4"),
                # an alias type: the base type, and the alias named as the user type
                ("FirstName", "231", "nvarchar(50)", "100", "0", "0", latin, "257", "Samples",
                 "dbo", "Name", False, "231", "100"),
                ("LastName", "231", "nvarchar(50)", "100", "0", "0", latin, "257", "Samples",
                 "dbo", "Name", False, "231", "100"),
                ("OrganizationNode", "240", "hierarchyid", "892", "0", "0", None, "128",
                 "Samples", "sys", "hierarchyid", True, "240", "892"),
                ("ManagerFirstName", "231", "nvarchar(50)", "100", "0", "0", latin, "257",
                 "Samples", "dbo", "Name", False, "231", "100")]),
            ("exec [Application].[GetCityLocation] NULL", [
                ("CityName", "231", "nvarchar(50)", "100", "0", "0", latin, "231", None, None,
                 None, False, "231", "100"),
                ("Location", "240", "geography", "-1", "0", "0", None, "130", "Samples", "sys",
                 "geography", True, "240", "65535"),
                ("LatestRecordedPopulation", "127", "bigint", "8", "19", "0", None, "127", None,
                 None, None, False, "38", "8")]),
            ("exec [Sales].[GetCustomerBalance] NULL, NULL, NULL", [
                ("AmountExcludingTax", "60", "money", "8", "19", "4", None, "60", None, None,
                 None, False, "110", "8"),
                ("TaxAmount", "122", "smallmoney", "4", "10", "4", None, "122", None, None, None,
                 False, "110", "4")]),
            ("exec [dbo].[GetDuplicateNames]", [
                (None, "56", "int", "4", "10", "0", None, "56", None, None, None, False, "38",
                 "4"),
                (None, "231", "nvarchar(20)", "40", "0", "0", latin, "231", None, None, None,
                 False, "231", "40"),
                ("Id", "56", "int", "4", "10", "0", None, "56", None, None, None, False, "38",
                 "4"),
                ("ID", "36", "uniqueidentifier", "16", "0", "0", None, "36", None, None, None,
                 False, "36", "16")]),
            ("exec [Website].[SearchForPeople] NULL, NULL", [
                (None, "231", "nvarchar(max)", "-1", "0", "0", latin, "231", None, None, None,
                 False, "231", "65535")]),
            # a table-valued parameter left to its default: an empty table
            ("exec [Website].[InsertCustomerOrders] DEFAULT, DEFAULT, NULL, NULL", []),
        ]
        for probe, expected in cases:
            with self.subTest(probe=probe):
                self.assertEqual(self.describe(probe), expected)

    def test_result_column_metadata_as_freetds_reports_it(self):
        # (name, SQL type, column size, decimal digits, nullable) from the COLMETADATA token:
        # TIMEN, DATETIME2N, DATETIMEOFFSETN with their scale, XML, UDT (FreeTDS reports a CLR
        # type as SQL_LONGVARBINARY), an alias type as its base type
        cases = [
            ("exec [Application].[GetOpeningHours] NULL, NULL, NULL, NULL", [
                ("OpensAt", -154, 8, 0, 1), ("ClosesAt", -154, 16, 7, 1),
                ("ValidFrom", 93, 27, 7, 1), ("ValidTo", 93, 19, 0, 1),
                ("ChangedWhen", -155, 34, 7, 1), ("ChangedWhenShort", -155, 26, 0, 1),
                ("Day", 91, 10, 0, 1)]),
            ("exec [Production].[GetProductModel] NULL", [
                ("ProductModelID", 4, 10, 0, 0), ("CatalogDescription", -152, 0, 0, 1),
                ("LargePhoto", -3, 0, 0, 1), ("Notes", 12, 0, 0, 1), ("Summary", -9, 0, 0, 1)]),
            ("exec [dbo].[uspGetEmployeeManagers] NULL", [
                ("RecursionLevel", 4, 10, 0, 1), ("BusinessEntityID", 4, 10, 0, 0),
                ("FirstName", -9, 50, 0, 0), ("LastName", -9, 50, 0, 0),
                ("OrganizationNode", -4, 2147483647, 0, 1), ("ManagerFirstName", -9, 50, 0, 1)]),
            ("exec [Application].[GetCityLocation] NULL", [
                ("CityName", -9, 50, 0, 1), ("Location", -4, 2147483647, 0, 1),
                ("LatestRecordedPopulation", -5, 19, 0, 1)]),
            ("exec [Sales].[GetCustomerBalance] NULL, NULL, NULL", [
                ("AmountExcludingTax", 3, 19, 4, 1), ("TaxAmount", 3, 10, 4, 1)]),
        ]
        self.connection.execute("SET NOEXEC ON")
        try:
            for probe, expected in cases:
                with self.subTest(probe=probe):
                    self.assertEqual(self.connection.execute(probe).columns, expected)
        finally:
            self.connection.execute("SET NOEXEC OFF")

    def test_describe_refusals_follow_from_the_body(self):
        every_path = (11529, "The metadata could not be determined because every code path "
                      "results in an error; see previous errors for some of these.")
        cases = [
            ("exec [Integration].[GetSaleUpdates] NULL, NULL", [
                (11526, "The metadata could not be determined because statement 'SELECT "
                 "[Invoice Date Key], [Total Excluding Tax] FROM #SaleUpdates' in procedure "
                 "'GetSaleUpdates' uses a temp table.")]),
            ("exec [Application].[AddRoleMemberIfNonexistent] NULL, NULL", [
                (11514, "The metadata could not be determined because statement 'EXECUTE "
                 "(@SQL)' in procedure 'AddRoleMemberIfNonexistent' contains dynamic SQL.  "
                 "Consider using the WITH RESULT SETS clause to explicitly describe the result "
                 "set.")]),
            ("exec [Reports].[SalesByPeriod] NULL, NULL", [
                (11512, "The metadata could not be determined because the statement 'SELECT "
                 "YEAR(OrderDate) AS [Year], SUM(Amount) AS Total FROM Sales.Orders GROUP BY "
                 "YEAR(OrderDate)' in procedure 'SalesByPeriod' is not compatible with the "
                 "statement 'SELECT EOMONTH(OrderDate) AS [Month], COUNT(*) AS Orders, "
                 "SUM(Amount) AS Total FROM Sales.Orders GROUP BY EOMONTH(OrderDate)' in "
                 "procedure 'SalesByPeriod'.")]),
            ("exec [Application].[ExportAuditLog] NULL", [
                (11520, "The metadata could not be determined because statement 'EXEC "
                 "master.dbo.xp_cmdshell @Command' in procedure 'ExportAuditLog' invokes an "
                 "extended stored procedure.")]),
            ("exec [DataLoadSimulation].[PopulateDataToCurrentDate] NULL, NULL", [
                (208, "Invalid object name 'DataLoadSimulation.StagingOrders'."), every_path]),
            ("exec [Sales].[GetAuditTrail] NULL", [
                (229, "The EXECUTE permission was denied on the object 'GetAuditTrail', "
                 "database 'Samples', schema 'Sales'.")]),
            ("exec [Sales].[GetStockHolds]", [
                (1205, "Transaction (Process ID 52) was deadlocked on lock resources with "
                 "another process and has been chosen as the deadlock victim. Rerun the "
                 "transaction.")]),
            # the program's probe passes NULL for every parameter; a table type takes none
            ("exec [Website].[InsertCustomerOrders] NULL, NULL, NULL, NULL", [
                (206, "Operand type clash: void type is incompatible with OrderList"),
                every_path]),
        ]
        for probe, expected in cases:
            with self.subTest(probe=probe):
                with self.assertRaises(odbc.OdbcError) as raised:
                    self.connection.execute("sp_describe_first_result_set N'"
                                            + probe.replace("'", "''") + "'")
                self.assertEqual([(native, text.replace("[FreeTDS][SQL Server]", ""))
                                  for _, native, text in raised.exception.records], expected)
                # the procedures themselves run
                self.assertIsNone(self.connection.execute("SET NOEXEC ON"))
                try:
                    self.connection.execute(probe)
                finally:
                    self.connection.execute("SET NOEXEC OFF")

    def test_table_valued_parameters_take_no_null_and_may_be_left_out(self):
        cases = [
            ("exec [Website].[InsertCustomerOrders] @OrdersCreatedByPersonID = 1, "
             "@SalespersonPersonID = 2", None),
            ("exec [Website].[InsertCustomerOrders] DEFAULT, DEFAULT, 1, 2", None),
            ("exec [Website].[RecordColdRoomTemperatures]", None),
            ("exec [Website].[InsertCustomerOrders] NULL, DEFAULT, 1, 2",
             (206, "Operand type clash: void type is incompatible with OrderList")),
            ("exec [Website].[InsertCustomerOrders] DEFAULT, 7, 1, 2",
             (206, "Operand type clash: int is incompatible with OrderLineList")),
            ("exec [Website].[InsertCustomerOrders] DEFAULT, DEFAULT, 1",
             (201, "expects parameter '@SalespersonPersonID', which was not supplied.")),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                if expected is None:
                    self.assertIsNone(self.connection.execute(command))
                else:
                    assert_sql_error(self, self.connection, command, *expected)


class BatchLogTests(unittest.TestCase):
    def test_every_batch_is_logged_in_order_with_its_connection(self):
        with Endpoint(SALES) as endpoint:
            code, output = endpoint.isql("sp_sproc_columns 'Customer''s Orders'", "SET NOEXEC ON",
                                         "exec [Customer's Orders] NULL", "SET NOEXEC OFF")
            self.assertEqual(code, 0, output)
            with endpoint.connect() as connection:
                connection.execute("  EXEC   sp_stored_procedures ; ")
                connection.execute("sp_describe_first_result_set N'exec [Archive]]Orders] "
                                   "NULL, NULL'\n")
            self.assertEqual(endpoint.batches(), [
                (1, "sp_sproc_columns 'Customer''s Orders'"), (1, "SET NOEXEC ON"),
                (1, "exec [Customer's Orders] NULL"), (1, "SET NOEXEC OFF"),
                (2, "  EXEC   sp_stored_procedures ; "),
                (2, "sp_describe_first_result_set N'exec [Archive]]Orders] NULL, NULL'\n")])
            self.assertEqual(endpoint.stderr(), "")


class FaultTests(unittest.TestCase):
    def test_refused_noexec(self):
        with Endpoint(SALES, "--refuse-noexec") as endpoint, endpoint.connect() as connection:
            with self.assertRaises(odbc.OdbcError) as raised:
                connection.execute("SET NOEXEC ON")
            self.assertEqual(raised.exception.natives(), [15247])
            self.assertEqual(len(connection.execute("exec [Order Totals] 1, NULL, NULL").columns), 3)

    def test_failing_parameter_query(self):
        with Endpoint(SALES, "--fail-parameter-query") as endpoint, endpoint.connect() as connection:
            with self.assertRaises(odbc.OdbcError) as raised:
                connection.execute("sp_sproc_columns 'ListOrders'")
            self.assertEqual(raised.exception.natives(), [229])
            self.assertEqual(len(connection.execute("sp_stored_procedures").rows), 10)

    def test_parameter_query_failing_for_one_procedure(self):
        folder = tempfile.mkdtemp(prefix="endpoint-test-")
        try:
            fixture = os.path.join(folder, "one-fails.json")
            with open(fixture, "w") as out:
                json.dump({"logins": [{"login": "app", "password": "pw"}],
                           "databases": [{"name": "Test", "procedures": [
                               {"name": "Fine"}, {"name": "Denied", "parameterQueryFails": True}]}]},
                          out)
            with Endpoint(fixture) as endpoint, endpoint.connect("Test", "app", "pw") as connection:
                with self.assertRaises(odbc.OdbcError) as raised:
                    connection.execute("sp_sproc_columns 'Denied'")
                self.assertEqual(raised.exception.natives(), [229])
                self.assertEqual(len(connection.execute("sp_sproc_columns 'Fine'").rows), 1)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_dropped_connection_after_some_rows(self):
        with Endpoint(SALES, "--drop-after-rows", "3") as endpoint:
            with endpoint.connect() as connection:
                # fewer rows than the limit: the whole result
                self.assertEqual(
                    len(connection.execute("sp_sproc_columns 'Customer''s Orders'").rows), 2)
            with endpoint.connect() as connection:
                with self.assertRaises(odbc.OdbcError) as raised:
                    connection.execute("sp_stored_procedures")
                self.assertEqual([row[2] for row in raised.exception.rows],
                                 ["AddOrder;1", "Archive]Orders;1", "Customer's Orders;1"])
                with self.assertRaises(odbc.OdbcError):
                    connection.execute("sp_stored_procedures")  # the connection is gone
            self.assertEqual(endpoint.stderr(), "")

    def test_drop_describing_cuts_that_procedures_description_the_given_number_of_times(self):
        describe = "sp_describe_first_result_set N'exec [dbo].[ListOrders] NULL, NULL'"
        with Endpoint(SALES, "--drop-describing", "listorders", "--drops", "2") as endpoint:
            with endpoint.connect() as connection:
                # other procedures and other commands about this one are answered in full
                self.assertEqual(len(connection.execute(
                    "sp_describe_first_result_set N'exec [dbo].[Order Totals] NULL, NULL, NULL'").rows), 3)
                self.assertEqual(len(connection.execute("sp_sproc_columns N'ListOrders'").rows), 3)
                with self.assertRaises(odbc.OdbcError) as raised:
                    connection.execute(describe)
                self.assertEqual(len(raised.exception.rows), 3, "half of the seven columns")
            with endpoint.connect() as connection:
                with self.assertRaises(odbc.OdbcError):
                    connection.execute(describe)
            with endpoint.connect() as connection:
                self.assertEqual(len(connection.execute(describe).rows), 7)
            with endpoint.connect() as connection:  # not away: new connections are served
                self.assertEqual(len(connection.execute(describe).rows), 7)
            self.assertEqual(endpoint.stderr(), "")

    def test_away_after_drop_closes_every_connection(self):
        describe = "sp_describe_first_result_set N'exec [dbo].[ListOrders] NULL, NULL'"
        with Endpoint(SALES, "--drop-describing", "ListOrders", "--away-after-drop") as endpoint:
            other = endpoint.connect()
            with endpoint.connect() as connection:
                with self.assertRaises(odbc.OdbcError):
                    connection.execute(describe)
            with self.assertRaises(odbc.OdbcError):  # an open connection gets no answer either
                other.execute("sp_stored_procedures")
            other.close()
            with self.assertRaises(odbc.OdbcError) as raised:
                endpoint.connect(login_timeout=10)
            self.assertTrue(any(state.startswith("08") for state in raised.exception.states()),
                            raised.exception)

    def test_session_limit_refuses_or_kills_the_sessions_beyond_it(self):
        for flags in ((), ("--close-extra-sessions",)):
            with self.subTest(flags=flags), \
                    Endpoint(SALES, "--session-limit", "2", *flags) as endpoint:
                first, second = endpoint.connect(), endpoint.connect()
                if flags:
                    extra = endpoint.connect()  # the login is answered ...
                    with self.assertRaises(odbc.OdbcError):  # ... and the first command is not
                        extra.execute("sp_stored_procedures")
                    extra.close()
                else:
                    with self.assertRaises(odbc.OdbcError) as raised:
                        endpoint.connect()
                    self.assertIn(17892, raised.exception.natives())
                    self.assertIn("Logon failed for login 'app' due to trigger execution.",
                                  str(raised.exception))
                self.assertEqual(len(second.execute("sp_stored_procedures").rows), 10)
                first.close()
                # a closed session makes room, once the server has seen it go
                deadline = time.monotonic() + 30
                while True:
                    try:
                        third = endpoint.connect()
                        third.execute("sp_stored_procedures")
                        break
                    except odbc.OdbcError:
                        if time.monotonic() > deadline:
                            raise
                        time.sleep(0.05)
                self.assertEqual(len(third.execute("sp_stored_procedures").rows), 10)
                third.close()
                second.close()
                self.assertEqual(endpoint.stderr(), "")

    def test_break_listing_after_rows_cuts_only_the_procedure_listing(self):
        with Endpoint(SALES, "--break-listing-after", "4") as endpoint:
            with endpoint.connect() as connection:
                self.assertEqual(len(connection.execute("sp_sproc_columns 'Order Totals'").rows), 4)
                with self.assertRaises(odbc.OdbcError) as raised:
                    connection.execute("sp_stored_procedures")
                self.assertEqual(len(raised.exception.rows), 4)
            with endpoint.connect() as connection:  # one name: fewer rows than the break
                self.assertEqual(len(connection.execute("sp_stored_procedures 'ListOrders'").rows), 1)

    def test_a_query_timeout_cancels_the_wait_and_leaves_the_connection_usable(self):
        # The answer is held far longer than the test waits: only the cancel the timeout sends
        # can end each command, and the session survives it (a dropped one fails with 08S01).
        with Endpoint(SALES, "--latency-ms", "600000") as endpoint, \
                endpoint.connect() as connection:
            for attempt in (1, 2):
                with self.subTest(attempt=attempt):
                    started = time.monotonic()
                    with self.assertRaises(odbc.OdbcError) as raised:
                        connection.execute("sp_stored_procedures", query_timeout=1)
                    self.assertIn("HYT00", raised.exception.states())
                    self.assertNotIn("08S01", raised.exception.states())
                    self.assertLess(time.monotonic() - started, 60)
            self.assertEqual(endpoint.stderr(), "")

    def test_latency_delays_every_command(self):
        with Endpoint(SALES, "--latency-ms", "400") as endpoint, endpoint.connect() as connection:
            started = time.monotonic()
            self.assertIsNone(connection.execute("SET NOEXEC OFF"))
            self.assertGreaterEqual(time.monotonic() - started, 0.4)
            self.assertEqual(endpoint.batches(), [(1, "SET NOEXEC OFF")])

    def test_connections_wait_in_parallel(self):
        # Every answer is held far longer than the test lasts: the commands of all connections
        # reach the stand-in while none has been answered, which a stand-in serving one
        # connection after the other never shows.
        count = 6
        with Endpoint(SALES, "--latency-ms", "600000") as endpoint:
            connections = [endpoint.connect() for _ in range(count)]
            failures = []

            def held_command(connection):
                try:
                    connection.execute("sp_stored_procedures")
                except odbc.OdbcError as failure:
                    failures.append(failure)

            threads = [threading.Thread(target=held_command, args=(c,)) for c in connections]
            for thread in threads:
                thread.start()
            try:
                all_arrived = wait_until(lambda: len(endpoint.batches()) >= count)
            finally:
                endpoint.process.send_signal(signal.SIGTERM)  # its end ends the held commands
                for thread in threads:
                    thread.join()
                for connection in connections:
                    connection.close()
            self.assertTrue(all_arrived, endpoint.batches())
            logged = endpoint.batches()
            self.assertEqual(sorted(number for number, _ in logged), list(range(1, count + 1)))
            self.assertEqual({sql for _, sql in logged}, {"sp_stored_procedures"})
            self.assertEqual(len(failures), count)  # none was answered

    def test_server_that_never_answers_ends_in_a_login_timeout(self):
        with Endpoint(SALES, "--never-answer") as endpoint:
            started = time.monotonic()
            with self.assertRaises(odbc.OdbcError) as raised:
                endpoint.connect(login_timeout=1)
            self.assertIn("HYT00", raised.exception.states())
            self.assertLess(time.monotonic() - started, 30)
            self.assertEqual(endpoint.batches(), [])


class LifecycleTests(unittest.TestCase):
    def test_listens_on_loopback_only(self):
        with Endpoint(SALES) as endpoint, open("/proc/net/tcp") as table:
            listening = [line.split()[1] for line in table.readlines()[1:]
                         if line.split()[3] == "0A"]
            self.assertIn(f"0100007F:{endpoint.port:04X}", listening)
            self.assertFalse([a for a in listening if a.endswith(f":{endpoint.port:04X}")
                              and not a.startswith("0100007F")])

    def test_ends_when_stdin_closes_or_on_sigterm(self):
        for stop in ("stdin", "sigterm"):
            with self.subTest(stop=stop):
                with Endpoint(SALES) as endpoint, endpoint.connect() as connection:
                    if stop == "stdin":
                        endpoint.process.stdin.close()
                    else:
                        endpoint.process.send_signal(signal.SIGTERM)
                    self.assertEqual(endpoint.process.wait(timeout=60), 0)
                    # the open connection's process ended with the endpoint
                    with self.assertRaises(odbc.OdbcError):
                        connection.execute("sp_stored_procedures")

    def test_bad_fixture_is_refused_at_start(self):
        bad_type = {"name": "P", "parameters": [{"name": "@a", "type": "integer"}]}
        cases = [
            ({"procedures": [bad_type]}, "unknown type 'integer'"),
            ({"procedures": [{"name": "P", "parameters": [{"name": "@a", "type": "time(8)"}]}]},
             "bad scale in 'time(8)'"),
            ({"procedures": [{"name": "P", "body": {"tempTable": "x", "dynamicSql": "y"}}]},
             "body takes one of"),
            ({"types": [{"name": "Doc", "base": "xml"}], "procedures": []},
             "SQL Server allows none"),
            ({"tableTypes": [{"name": "List", "columns": [{"name": "A", "type": "int"}]}],
              "procedures": [{"name": "P", "resultColumns": [{"name": "L", "type": "List"}]}]},
             "table type 'List' as a result column"),
        ]
        folder = tempfile.mkdtemp()
        try:
            path = os.path.join(folder, "bad.json")
            for database, message in cases:
                with self.subTest(message=message):
                    with open(path, "w") as out:
                        json.dump({"logins": [], "databases": [dict(database, name="X")]}, out)
                    done = subprocess.run([sys.executable, ENDPOINT, "--fixture", path],
                                          capture_output=True, text=True, timeout=30,
                                          stdin=subprocess.DEVNULL)
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(message, done.stderr)
                    self.assertNotIn("PORT", done.stdout)
        finally:
            shutil.rmtree(folder)


class FixtureGeneratorTests(unittest.TestCase):
    def test_generated_fixture_is_deterministic_and_served(self):
        folder = tempfile.mkdtemp()
        try:
            paths = [os.path.join(folder, f"{n}.json") for n in (1, 2)]
            for path in paths:
                subprocess.run([sys.executable, os.path.join(HERE, "make_fixture.py"),
                                "--procedures", "3000", "--parameters", "4", "--columns", "2",
                                "--out", path], check=True, timeout=60)
            with open(paths[0], "rb") as first, open(paths[1], "rb") as second:
                self.assertEqual(first.read(), second.read())
            with open(paths[0]) as stream:
                procedures = json.load(stream)["databases"][0]["procedures"]
            self.assertEqual(len(procedures), 3000)
            self.assertEqual({(len(p["parameters"]), len(p["resultColumns"])) for p in procedures},
                             {(4, 2)})
            with Endpoint(paths[0]) as endpoint, endpoint.connect("Big") as connection:
                rows = connection.execute("sp_stored_procedures").rows  # many packets
                self.assertEqual(len(rows), 3000)
                keys = [(r[1].casefold(), r[2].casefold()) for r in rows]
                self.assertEqual(keys, sorted(keys))
                name = rows[-1][2].rsplit(";", 1)[0]
                self.assertEqual(len(connection.execute(
                    "sp_sproc_columns N'" + name.replace("'", "''") + "', 'reporting'").rows), 5)
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()


# Procedures for batches: three that can be described, one whose describe fails with an
# error of ordinary severity, a deadlock victim and a severity-23 error.
BATCH_COLUMNS = [{"name": "Id", "type": "int"}, {"name": "Name", "type": "nvarchar(20)"}]
BATCH_FIXTURE = {
    "logins": [{"login": "app", "password": "pw"}],
    "databases": [{"name": "Test", "procedures": [
        {"name": "A", "resultColumns": BATCH_COLUMNS},
        {"name": "B", "resultColumns": BATCH_COLUMNS[:1]},
        {"name": "C", "resultColumns": BATCH_COLUMNS[1:]},
        {"name": "Bad", "describeFails": True},
        {"name": "Deadlocked", "describeError": "deadlock"},
        {"name": "Fatal", "describeFails": {"number": 211, "severity": 23, "message":
                                            "Possible schema corruption. Run DBCC CHECKCATALOG."}},
    ]}]}


def describe(name):
    return f"EXEC sp_describe_first_result_set N'EXEC [{name}]'"


def write_fixture(test, data):
    folder = tempfile.mkdtemp(prefix="endpoint-test-")
    test.addCleanup(shutil.rmtree, folder, True)
    path = os.path.join(folder, "fixture.json")
    with open(path, "w") as out:
        json.dump(data, out)
    return path


class BatchTests(unittest.TestCase):
    """Several statements in one SQL batch, read as the program reads them: SQLExecDirect, then
    SQLMoreResults until SQL_NO_DATA. The steps record what the FreeTDS driver makes of each
    case, which the batched describing relies on."""

    def setUp(self):
        self.endpoint = Endpoint(write_fixture(self, BATCH_FIXTURE)).__enter__()
        self.addCleanup(self.endpoint.__exit__)

    def steps(self, connection, statements):
        """[(call, return code, native errors, the described column names or None)]."""
        return [(step.call, odbc.CODES[step.code], step.natives(),
                 None if step.result is None else [row[2] for row in step.result.rows])
                for step in connection.steps("; ".join(statements))]

    def test_failing_describe_first_in_the_middle_and_last(self):
        a, b, c = ["Id", "Name"], ["Id"], ["Name"]
        exec_, more = "SQLExecDirect", "SQLMoreResults"
        end = (more, "SQL_NO_DATA", [], None)
        cases = [
            ("all described", ["A", "B", "C"],
             [(exec_, "SQL_SUCCESS", [], a), (more, "SQL_SUCCESS", [], b),
              (more, "SQL_SUCCESS", [], c), end]),
            # The driver reports the first statement's error from SQLExecDirect and then ends
            # the batch: the results that the stand-in sent after it are not read.
            ("first fails", ["Bad", "A", "B"], [(exec_, "SQL_ERROR", [11526], None), end]),
            ("middle fails", ["A", "Bad", "B"],
             [(exec_, "SQL_SUCCESS", [], a), (more, "SQL_ERROR", [11526], None),
              (more, "SQL_SUCCESS", [], b), end]),
            ("last fails", ["A", "B", "Bad"],
             [(exec_, "SQL_SUCCESS", [], a), (more, "SQL_SUCCESS", [], b),
              (more, "SQL_ERROR", [11526], None), end]),
            ("two fail after the first", ["A", "Bad", "C", "Bad"],
             [(exec_, "SQL_SUCCESS", [], a), (more, "SQL_ERROR", [11526], None),
              (more, "SQL_SUCCESS", [], c), (more, "SQL_ERROR", [11526], None), end]),
        ]
        with self.endpoint.connect("Test", "app", "pw") as connection:
            for name, procedures, expected in cases:
                with self.subTest(name):
                    self.assertEqual(self.steps(connection, map(describe, procedures)), expected)
            # The stand-in ran every statement after the first one's error even though the
            # driver did not read them: the SET NOEXEC ON at the end took effect.
            self.steps(connection, [describe("Bad"), describe("A"), "SET NOEXEC ON"])
            self.assertIsNone(connection.execute("EXEC [A]"))
        self.assertEqual(len(self.endpoint.batches()), len(cases) + 2)
        self.assertEqual(self.endpoint.stderr(), "")

    def test_compile_errors_fail_the_whole_batch_before_anything_runs(self):
        cases = [
            # T-SQL takes a procedure's bare name only as a batch's first statement
            ([describe("A"), "SET NOEXEC ON", "sp_describe_first_result_set N'EXEC [B]'"],
             102, "Incorrect syntax near 'sp_describe_first_result_set'."),
            (["SET NOEXEC ON", "[B]"], 102, "Incorrect syntax near '[B]'."),
            (["SET NOEXEC ON", "EXEC [B] @x"], 137, 'Must declare the scalar variable "@x".'),
            (["SET NOEXEC ON", "SET NOEXEX ON"], 195, "'NOEXEX' is not a recognized SET option."),
            (["SET NOEXEC ON", "SELEKT 1"], 102, "Incorrect syntax near 'SELEKT'."),
        ]
        with self.endpoint.connect("Test", "app", "pw") as connection:
            for statements, native, text in cases:
                with self.subTest(statements=statements):
                    steps = connection.steps("; ".join(statements))
                    self.assertEqual([(s.call, odbc.CODES[s.code], s.natives()) for s in steps],
                                     [("SQLExecDirect", "SQL_ERROR", [native]),
                                      ("SQLMoreResults", "SQL_NO_DATA", [])])
                    self.assertIn(text, steps[0].records[0][2])
                    # SET NOEXEC ON did not run: the procedure still runs and gives its columns
                    self.assertEqual(connection.execute("EXEC [B]").names(), ["Id"])
            # the bare name is a batch's first statement: allowed
            self.assertEqual(connection.steps("sp_describe_first_result_set N'EXEC [B]'; "
                                              + describe("C"))[1].result.rows[0][2], "Name")

    def test_deadlock_victim_ends_the_batch_and_severity_20_the_connection(self):
        with self.endpoint.connect("Test", "app", "pw") as connection:
            self.assertEqual(self.steps(connection, [describe("A"), describe("Deadlocked"),
                                                     "SET NOEXEC ON", describe("B")]),
                             [("SQLExecDirect", "SQL_SUCCESS", [], ["Id", "Name"]),
                              ("SQLMoreResults", "SQL_ERROR", [1205], None),
                              ("SQLMoreResults", "SQL_NO_DATA", [], None)])
            self.assertEqual(connection.execute("EXEC [B]").names(), ["Id"])  # NOEXEC is off
            self.assertEqual(self.steps(connection, [describe("A"), describe("Fatal"),
                                                     describe("B")]),
                             [("SQLExecDirect", "SQL_SUCCESS", [], ["Id", "Name"]),
                              ("SQLMoreResults", "SQL_ERROR", [211], None),
                              ("SQLMoreResults", "SQL_NO_DATA", [], None)])
            # the stand-in closed the connection; FreeTDS says so only at the next command
            with self.assertRaises(odbc.OdbcError):
                connection.execute("EXEC [B]")
        with self.endpoint.connect("Test", "app", "pw") as connection:
            self.assertEqual(connection.execute("EXEC [B]").names(), ["Id"])
        self.assertEqual(self.endpoint.stderr(), "")


DONE_NAMES = {0xFD: "DONE", 0xFE: "DONEPROC", 0xFF: "DONEINPROC"}


def decode_tokens(data):
    """The token stream of an answer as [(token, detail)]: a DONE, DONEPROC or DONEINPROC with
    its status bits, an ERROR with its number, COLMETADATA with its column count, one ROW each.
    Knows the column types the catalogue answers use."""
    import struct
    tokens, i, columns = [], 0, []
    while i < len(data):
        token = data[i]
        i += 1
        if token in DONE_NAMES:
            status, command, count = struct.unpack_from("<HHQ", data, i)
            tokens.append((DONE_NAMES[token], status))
            i += 12
        elif token in (0xAA, 0xAB, 0xE3):  # ERROR, INFO, ENVCHANGE: a length, then the body
            length = struct.unpack_from("<H", data, i)[0]
            if token == 0xAA:
                tokens.append(("ERROR", struct.unpack_from("<i", data, i + 2)[0]))
            i += 2 + length
        elif token == 0x79:
            tokens.append(("RETURNSTATUS", struct.unpack_from("<i", data, i)[0]))
            i += 4
        elif token == 0x81:
            count = struct.unpack_from("<H", data, i)[0]
            i += 2
            columns = []
            for _ in range(count):
                wire = data[i + 6]
                i += 7
                if wire in (0xE7, 0xA7, 0xEF, 0xAF):  # 2-byte length and a collation
                    columns.append(2)
                    i += 2 + 5
                else:  # INTN, BITN: a 1-byte length
                    columns.append(1)
                    i += 1
                i += 1 + 2 * data[i]  # the name
            tokens.append(("COLMETADATA", count))
        elif token == 0xD1:
            for size in columns:
                length = int.from_bytes(data[i:i + size], "little")
                i += size + (0 if length == (1 << 8 * size) - 1 else length)
            tokens.append(("ROW", None))
        else:
            raise AssertionError(f"unexpected token {token:#x} at {i - 1}")
    return tokens


class BatchTokenTests(unittest.TestCase):
    """The tokens of a batch's answer, which the driver does not show: each statement's, in
    order, and DONE_MORE on every closing token but the batch's last."""

    def setUp(self):
        sys.path.insert(0, HERE)
        import tds_endpoint
        import catalogue
        catalog = catalogue.Catalogue(write_fixture(self, BATCH_FIXTURE))
        options = tds_endpoint.parse_options(["--fixture", "unused"])
        server = types.SimpleNamespace(catalogue=catalog, options=options,
                                       counts=tds_endpoint.SharedCounts(options.drops))
        self.session = tds_endpoint.Session(server, catalog.databases[0], "dbo")

    def tokens(self, statements):
        return decode_tokens(self.session.answer("; ".join(statements)).data())

    def test_token_order_and_done_bits(self):
        more, error, count, server_error = 0x1, 0x2, 0x10, 0x100
        a = [("COLMETADATA", 39), ("ROW", None), ("ROW", None), ("DONEINPROC", more | count),
             ("RETURNSTATUS", 0)]
        b = [("COLMETADATA", 39), ("ROW", None), ("DONEINPROC", more | count), ("RETURNSTATUS", 0)]
        cases = [
            ("one procedure", [describe("A")], a + [("DONEPROC", 0)]),
            ("procedures, one failing", [describe("A"), describe("Bad"), describe("B")],
             a + [("DONEPROC", more), ("ERROR", 11526), ("RETURNSTATUS", 0), ("DONEPROC", error | more)]
             + b + [("DONEPROC", 0)]),
            ("failing last", [describe("B"), describe("Bad")],
             b + [("DONEPROC", more), ("ERROR", 11526), ("RETURNSTATUS", 0), ("DONEPROC", error)]),
            ("SET and an unknown procedure", ["SET NOEXEC OFF", "EXEC Nowhere", describe("B")],
             [("DONE", more), ("ERROR", 2812), ("DONE", error | more)] + b + [("DONEPROC", 0)]),
            ("a procedure's argument error", ["EXEC sp_describe_first_result_set @nothing = 1",
                                              describe("B")],
             [("ERROR", 8145), ("DONEPROC", error | more)] + b + [("DONEPROC", 0)]),
            ("deadlock victim ends the batch", [describe("B"), describe("Deadlocked"),
                                                describe("A")],
             b + [("DONEPROC", more), ("ERROR", 1205), ("DONEPROC", error)]),
            ("severity 23 ends the batch", [describe("B"), describe("Fatal"), describe("A")],
             b + [("DONEPROC", more), ("ERROR", 211), ("DONE", server_error)]),
            ("syntax error: nothing runs", [describe("A"), "sp_who", describe("B")],
             [("ERROR", 102), ("DONE", error)]),
            ("empty batch", [" ", ""], [("DONE", 0)]),
        ]
        for name, statements, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.tokens(statements), expected)

    def test_statements_split_outside_quotes_brackets_and_comments(self):
        b_only = [("COLMETADATA", 39), ("ROW", None), ("DONEINPROC", 0x11), ("RETURNSTATUS", 0),
                  ("DONEPROC", 0)]
        cases = [
            # a ; in a literal, a bracketed name or a comment separates nothing
            "EXEC sp_describe_first_result_set N'EXEC [B] /* ; */'",
            "EXEC sp_describe_first_result_set N'EXEC [B]' -- ; EXEC Nowhere",
            "/* ; EXEC Nowhere; /* nested ; */ */ EXEC sp_describe_first_result_set N'EXEC [B]'",
            "EXEC sp_describe_first_result_set N'EXEC [B] -- '';'' ;'",
            "EXEC sp_describe_first_result_set ;;; ; ".replace(";;; ; ", "N'EXEC [B]';;; ; "),
        ]
        for text in cases:
            with self.subTest(text=text):
                self.assertEqual(decode_tokens(self.session.answer(text).data()), b_only)
        # statements on lines of their own need no semicolon
        self.assertEqual(
            [token for token in decode_tokens(self.session.answer(
                "SET NOEXEC OFF\n" + describe("B") + "\n  EXEC [Nowhere]").data())
             if token[0] in DONE_NAMES.values() or token[0] == "ERROR"],
            [("DONE", 1), ("DONEINPROC", 0x11), ("DONEPROC", 1), ("ERROR", 2812), ("DONE", 2)])
        # a bracket with ; in a procedure's name
        self.assertEqual(self.tokens(["EXEC [Nowhere;]]x]", describe("B")])[:2],
                         [("ERROR", 2812), ("DONE", 3)])


class SprocColumnsPatternTests(unittest.TestCase):
    """One sp_sproc_columns for all procedures of an owner: name pattern %, the owner a pattern
    whose _ % and [ are escaped as [_] [%] [[]. Its rows are those of the exact query about each
    procedure, one procedure after another ordered by owner and name."""

    def test_patterns_for_name_and_owner_in_one_call(self):
        def procedure(owner, name, count):
            return {"owner": owner, "name": name, "parameters": [
                {"name": f"@P{i}", "type": "int" if i % 2 else "nvarchar(10)"}
                for i in range(1, count + 1)]}

        fixture = write_fixture(self, {
            "logins": [{"login": "app", "password": "pw"}],
            "databases": [{"name": "Test", "procedures": [
                procedure("dbo", "Zeta", 1), procedure("dbo", "alpha", 2),
                procedure("dbo", "Beta_1", 0), procedure("dbo", "BetaX1", 1),
                procedure("Sales_EU", "Get", 1), procedure("SalesXEU", "Get", 2),
                procedure("100%", "Run", 1), procedure("100x", "Run", 0),
                procedure("[Old]", "Run", 2), procedure("sys", "sp_who", 1)]}]})
        dbo = [("dbo", "alpha", ["@P1", "@P2"]), ("dbo", "Beta_1", []), ("dbo", "BetaX1", ["@P1"]),
               ("dbo", "Zeta", ["@P1"])]
        cases = [
            # the server's own procedures are not among dbo's
            ("N'%', N'dbo'", dbo),
            ("@procedure_name = N'%', @procedure_owner = N'dbo', @fUsePattern = 1", dbo),
            ("@procedure_owner = N'DBO'", dbo),
            ("N'Beta[_]1', N'dbo'", [dbo[1]]),
            ("N'Beta_1', N'dbo'", dbo[1:3]),
            ("N'%', N'Sales[_]EU'", [("Sales_EU", "Get", ["@P1"])]),
            ("N'%', N'Sales_EU'", [("Sales_EU", "Get", ["@P1"]), ("SalesXEU", "Get", ["@P1", "@P2"])]),
            ("N'Get', N'Sales_EU', @fUsePattern = 0", [("Sales_EU", "Get", ["@P1"])]),
            ("N'%', N'100[%]'", [("100%", "Run", ["@P1"])]),
            ("N'%', N'100%'", [("100%", "Run", ["@P1"]), ("100x", "Run", [])]),
            ("N'%', N'[[]Old]'", [("[Old]", "Run", ["@P1", "@P2"])]),
            ("N'%', N'[Old]'", []),
        ]
        with Endpoint(fixture) as endpoint, endpoint.connect("Test", "app", "pw") as connection:
            for arguments, expected in cases:
                with self.subTest(arguments=arguments):
                    rows = connection.execute(f"EXEC sp_sproc_columns {arguments}").rows
                    self.assertEqual(procedures_and_parameters(rows), expected)
                    # split by owner and name, the rows are the exact queries' rows
                    for owner, name, _ in expected:
                        exact = connection.execute(
                            f"sp_sproc_columns N'{name}', N'{owner}', @fUsePattern = 0").rows
                        self.assertEqual([row for row in rows if (row[1], row[2]) ==
                                          (owner, name + ";1")], exact)
