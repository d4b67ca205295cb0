"""The endpoint as a client that probes with FMTONLY or runs a procedure inside a transaction
finds it: FMTONLY's sets, definitions and dependencies, transactions, runs that fail, commit,
roll back or take long. Fixture: fixtures/running.json, procedures of public sample databases
and procedure collections (each names its source)."""

import os
import sys
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import odbc_client as odbc  # noqa: E402
import tds_protocol as tds  # noqa: E402
from test_endpoint import PASSWORD, Endpoint, decode_tokens, write_fixture  # noqa: E402

RUNNING = os.path.join(HERE, "fixtures", "running.json")


def summary(connection, sql):
    """[(native errors, column names, rows)] of every step of a batch that opened a result set
    or raised an error. The batch is sent after a marker's SELECT: FreeTDS reads nothing after
    an error that SQLExecDirect reports."""
    found = []
    first, *steps = connection.steps("SELECT N'start' AS marker; " + sql)
    assert first.result.names() == ["marker"], first
    for step in steps:
        if step.result is not None or step.natives():
            found.append((step.natives(), step.result.names() if step.result else None,
                          step.result.rows if step.result else None))
    return found


class RunningEndpoint(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.endpoint = Endpoint(RUNNING).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.endpoint.__exit__()

    def setUp(self):
        self.connection = self.endpoint.connect("Running")
        self.addCleanup(self.connection.close)

    def steps(self, sql):
        return summary(self.connection, sql)

    def trancount(self):
        return self.connection.execute("SELECT @@TRANCOUNT AS n").rows[0][0]


class FmtonlyTests(RunningEndpoint):
    def test_every_branch_and_loop_body_gives_its_set_without_rows(self):
        cases = [
            ("both branches and the loop's body, whatever the argument",
             "EXEC [dbo].[BranchesAndLoop] @x = 1",
             [([], ["a"], []), ([], ["b"], []), ([], ["c"], [])]),
            ("two sets, in order", "EXEC [Sales].[GetOrderWithLines] NULL",
             [([], ["OrderID", "CustomerID", "OrderDate", "ExpectedDeliveryDate"], []),
              ([], ["OrderLineID", "StockItemID", "Description", "Quantity", "UnitPrice"], [])]),
            ("a temp table it creates does not exist: 208 ends the procedure",
             "EXEC [Integration].[GetSaleUpdates] NULL, NULL", [([208], None, None)]),
            ("dynamic SQL is not run", "EXEC [dbo].[sp_BlitzWho]", []),
            ("its own SET FMTONLY OFF runs the rest for real", "EXEC [dbo].[FmtOnlyTrick]",
             [([], ["Id"], [["1"]])]),
            ("a procedure without a script gives its first set", "EXEC [dbo].[EncryptedTotals]",
             [([], ["Total"], [])]),
            ("a SELECT gives its columns, no row", "SELECT N'k' AS tolvane_probe",
             [([], ["tolvane_probe"], [])]),
            ("an unknown procedure", "EXEC [dbo].[Nowhere]", [([2812], None, None)]),
        ]
        for name, call, expected in cases:
            with self.subTest(name):
                try:
                    self.assertEqual(self.steps(f"SET FMTONLY ON; {call}; SET FMTONLY OFF"), expected)
                finally:
                    self.connection.execute("SET FMTONLY OFF")

    def test_markers_between_probes_own_each_procedures_sets(self):
        batch = ("SET FMTONLY ON; EXEC [dbo].[CustOrdersDetail] NULL; "
                 "SET FMTONLY OFF; SELECT N'1' AS tolvane_probe; SET FMTONLY ON; "
                 "EXEC [Integration].[GetSaleUpdates] NULL, NULL; "
                 "SET FMTONLY OFF; SELECT N'2' AS tolvane_probe; SET FMTONLY ON; "
                 "EXEC [Sales].[GetOrderWithLines] NULL; SET FMTONLY OFF")
        names = [(natives, columns[0] if columns else None, rows)
                 for natives, columns, rows in self.steps(batch)]
        self.assertEqual(names, [([], "ProductName", []), ([], "tolvane_probe", [["1"]]),
                                 ([208], None, None), ([], "tolvane_probe", [["2"]]),
                                 ([], "OrderID", []), ([], "OrderLineID", [])])
        # FMTONLY is off again: the procedure runs and its rows come
        self.assertEqual(self.connection.execute("EXEC [dbo].[CustOrdersDetail] 10248").rows[0][0],
                         "Queso Cabrales")

    def test_fmtonly_belongs_to_its_connection_and_stays_on_until_turned_off(self):
        self.connection.execute("SET FMTONLY ON")
        try:
            with self.endpoint.connect("Running") as other:
                self.assertEqual(len(other.execute("EXEC [dbo].[CustOrdersDetail] 1").rows), 2)
            self.assertEqual(self.connection.execute("EXEC [dbo].[CustOrdersDetail] 1").rows, [])
        finally:
            self.connection.execute("SET FMTONLY OFF")
        self.assertEqual(len(self.connection.execute("EXEC [dbo].[CustOrdersDetail] 1").rows), 2)

    def test_fmtonly_tokens_carry_no_rows_and_a_count_of_none(self):
        import catalogue
        import tds_endpoint
        catalog = catalogue.Catalogue(RUNNING)
        options = tds_endpoint.parse_options(["--fixture", "unused"])
        server = types.SimpleNamespace(catalogue=catalog, options=options,
                                       counts=tds_endpoint.SharedCounts(options.drops))
        session = tds_endpoint.Session(server, catalog.databases[0], "dbo")
        more, error, count = 0x1, 0x2, 0x10
        answer = session.answer("SET FMTONLY ON; EXEC [dbo].[BranchesAndLoop] 1; "
                                "EXEC [Integration].[GetSaleUpdates] NULL, NULL")
        self.assertEqual(decode_tokens(answer.data()), [
            ("DONE", more), ("COLMETADATA", 1), ("DONEINPROC", more | count),
            ("COLMETADATA", 1), ("DONEINPROC", more | count), ("COLMETADATA", 1),
            ("DONEINPROC", more | count), ("RETURNSTATUS", 0),
            ("DONEPROC", more), ("ERROR", 208), ("DONEPROC", error)])

    def test_describe_of_the_first_set_follows_from_the_script(self):
        cases = [
            ("Integration.GetSaleUpdates NULL, NULL", 11526, "uses a temp table"),
            ("dbo.sp_BlitzWho", 11514, "contains dynamic SQL"),
            ("dbo.BranchesAndLoop NULL", 11512, "is not compatible with the statement"),
        ]
        for procedure, native, text in cases:
            with self.subTest(procedure):
                with self.assertRaises(odbc.OdbcError) as raised:
                    self.connection.execute(f"EXEC sp_describe_first_result_set N'EXEC {procedure}'")
                self.assertEqual(raised.exception.natives(), [native])
                self.assertIn(text, str(raised.exception))
        described = self.connection.execute(
            "EXEC sp_describe_first_result_set N'EXEC Sales.GetOrderWithLines NULL'")
        self.assertEqual([row[2] for row in described.rows],
                         ["OrderID", "CustomerID", "OrderDate", "ExpectedDeliveryDate"])


class DefinitionTests(RunningEndpoint):
    def test_object_definition_by_the_names_object_id_resolves(self):
        cases = [
            ("two parts, bracketed", "[dbo].[SalesByCategory]", "CREATE PROCEDURE SalesByCategory"),
            ("one part: the default schema, then dbo", "SalesByCategory", "CREATE PROCEDURE SalesByCategory"),
            ("another schema, letter case aside", "sales.getorderwithlines",
             "CREATE PROCEDURE Sales.GetOrderWithLines"),
            ("three parts", "Running.Integration.GetSaleUpdates", "CREATE PROCEDURE Integration.GetSaleUpdates"),
            ("encrypted: NULL", "dbo.EncryptedTotals", None),
            ("unknown: NULL", "dbo.Nowhere", None),
            ("a quote in the name", "dbo.O''Brien", None),
            ("a table has no definition", "[dbo].[Products]", None),
        ]
        for name, literal, start in cases:
            with self.subTest(name):
                row = self.connection.execute(
                    f"SELECT OBJECT_DEFINITION(OBJECT_ID(N'{literal}')) AS definition").rows[0]
                self.assertEqual(row[0] if start is None else row[0][:len(start)], start)

    def test_dependencies_name_what_a_procedure_references_with_their_definitions(self):
        rows = self.connection.execute(
            "SELECT d.referenced_schema_name, d.referenced_entity_name, d.referenced_id, "
            "OBJECT_DEFINITION(d.referenced_id) AS definition "
            "FROM sys.sql_expression_dependencies AS d "
            "WHERE d.referencing_id = OBJECT_ID(N'[dbo].[CallsTrickHelper]')").rows
        self.assertEqual([(r[0], r[1], r[2] is None) for r in rows],
                         [("dbo", "FmtOnlyTrick", False), ("dbo", "NotThereYet", True)])
        self.assertIn("SET FMTONLY OFF", rows[0][3])
        self.assertIsNone(rows[1][3])
        self.assertEqual(self.connection.execute(
            "SELECT OBJECT_DEFINITION(OBJECT_ID(N'dbo.FmtOnlyTrick')) AS d").rows[0][0], rows[0][3])
        none = self.connection.execute(
            "SELECT referenced_entity_name FROM sys.sql_expression_dependencies "
            "WHERE referencing_id = OBJECT_ID(N'dbo.Nowhere')")
        self.assertEqual((none.names(), none.rows), (["referenced_entity_name"], []))


class TransactionTests(RunningEndpoint):
    def tearDown(self):
        self.connection.execute("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")

    def test_procedures_run_inside_a_transaction(self):
        # (name, batch, its steps with @@TRANCOUNT asked last, @@TRANCOUNT afterwards)
        cases = [
            ("rows of every set; the transaction stays open",
             "SET XACT_ABORT ON; BEGIN TRANSACTION; EXEC [Sales].[GetOrderWithLines] @OrderID = 7",
             [([], ["OrderID", "CustomerID", "OrderDate", "ExpectedDeliveryDate"],
               [["7", "832", "2013-01-01", "2013-01-02"]]),
              ([], ["OrderLineID", "StockItemID", "Description", "Quantity", "UnitPrice"],
               [["1", "67", "Ride on toy sedan car (Black) 1/12 scale", "10", "230.00"],
                ["2", "50", "Developer joke mug - old C developers never die (White)", "9", "13.00"]]),
              ([], ["n"], [["1"]])], "1"),
            ("its own balanced transaction inside ours",
             "BEGIN TRANSACTION; EXEC [HumanResources].[uspUpdateEmployeeHireInfo] 1, N'x', 1.5",
             [([], ["n"], [["1"]])], "1"),
            ("a COMMIT at our level: 266 on return, nothing left to roll back",
             "BEGIN TRANSACTION; EXEC [dbo].[InsertIntoPersons] N'Ann', N'O''Neil'",
             [([], ["First Name", "Last Name"], [["Ann", "O'Neil"]]), ([266], None, None),
              ([], ["n"], [["0"]])], "0"),
            ("a ROLLBACK, then a set outside any transaction",
             "BEGIN TRANSACTION; EXEC [dbo].[RollsBackAndGoesOn]",
             [([], ["before_rollback"], [["1"]]), ([], ["after_rollback"], [["0"]]),
              ([266], None, None), ([], ["n"], [["0"]])], "0"),
            ("fails part-way under XACT_ABORT: rolled back, the batch ends there",
             "SET XACT_ABORT ON; BEGIN TRANSACTION; EXEC [dbo].[AddOrderLine] 3",
             [([], ["OrderID"], [["3"]]), ([547], None, None)], "0"),
            ("fails part-way without it: that statement only",
             "SET XACT_ABORT OFF; BEGIN TRANSACTION; EXEC [dbo].[AddOrderLine] 3",
             [([], ["OrderID"], [["3"]]), ([547], None, None), ([], ["Lines"], [["0"]]),
              ([], ["n"], [["1"]])], "1"),
            ("RECONFIGURE inside a transaction: 574",
             "SET XACT_ABORT OFF; BEGIN TRANSACTION; EXEC [dbo].[EnableBackupCompression]",
             [([574], None, None), ([], ["name", "value_in_use"], [["backup compression default", "1"]]),
              ([], ["n"], [["1"]])], "1"),
            ("RECONFIGURE outside one runs", "EXEC [dbo].[EnableBackupCompression]",
             [([], ["name", "value_in_use"], [["backup compression default", "1"]]),
              ([], ["n"], [["0"]])], "0"),
            ("COMMIT and ROLLBACK without a transaction", "COMMIT TRANSACTION; ROLLBACK",
             [([3902], None, None), ([3903], None, None), ([], ["n"], [["0"]])], "0"),
            ("a conditional ROLLBACK without one: nothing", "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION",
             [([], ["n"], [["0"]])], "0"),
            ("arguments are converted to the declared types", "EXEC [dbo].[CustOrdersDetail] N'1; DROP'",
             [([8114], None, None), ([], ["n"], [["0"]])], "0"),
        ]
        for name, batch, expected, after in cases:
            with self.subTest(name):
                try:
                    self.assertEqual(self.steps(f"{batch}; SELECT @@TRANCOUNT AS n"), expected)
                    self.assertEqual(self.trancount(), after)
                finally:
                    self.connection.execute("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION; SET XACT_ABORT OFF")

    def test_transaction_id_is_one_inside_a_transaction_and_new_for_each_statement_outside(self):
        ask = "SELECT CURRENT_TRANSACTION_ID() AS id, @@TRANCOUNT AS n"
        outside = [self.connection.execute(ask).rows[0] for _ in range(2)]
        self.assertNotEqual(outside[0][0], outside[1][0])
        self.assertEqual([row[1] for row in outside], ["0", "0"])
        inside = summary(self.connection, f"BEGIN TRANSACTION; {ask}; "
                                          "EXEC [HumanResources].[uspUpdateEmployeeHireInfo] 1, N'x', 1; "
                                          f"{ask}; COMMIT; BEGIN TRAN; {ask}")
        ids = [rows[0][0] for _, _, rows in inside]
        self.assertEqual(ids[0], ids[1])  # a balanced inner transaction keeps ours
        self.assertNotEqual(ids[1], ids[2])  # a new transaction, a new id
        self.assertEqual([rows[0][1] for _, _, rows in inside], ["1", "1", "1"])

    def test_a_run_that_takes_too_long_is_cancelled(self):
        for xact_abort, left in (("ON", "0"), ("OFF", "1")):
            with self.subTest(xact_abort=xact_abort):
                self.connection.execute(f"SET XACT_ABORT {xact_abort}")
                with self.assertRaises(odbc.OdbcError) as raised:
                    self.connection.execute("BEGIN TRANSACTION; EXEC [dbo].[sp_BlitzFirst]",
                                            query_timeout=1)
                self.assertIn("HYT00", raised.exception.states())
                # under XACT_ABORT a cancel rolls the transaction back; else it stays open
                self.assertEqual(self.trancount(), left)
                self.connection.execute("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION; SET XACT_ABORT OFF")

    def test_a_wait_that_ends_sends_the_rest(self):
        self.assertEqual(self.steps("EXEC [dbo].[WaitsBriefly]; SELECT @@TRANCOUNT AS n"),
                         [([], ["Done"], [["1"]]), ([], ["n"], [["0"]])])

    def test_transaction_ids_differ_between_connections(self):
        ask = "SELECT CURRENT_TRANSACTION_ID() AS id"
        with self.endpoint.connect("Running") as other:
            ids = [self.connection.execute(ask).rows[0][0], other.execute(ask).rows[0][0]]
            for connection in (self.connection, other):
                ids.append(summary(connection, f"BEGIN TRANSACTION; {ask}; ROLLBACK")[0][2][0][0])
        self.assertEqual(len(set(ids)), 4, ids)


def column(name, sql_type):
    return {"name": name, "type": sql_type}


# Values at the edges of their types, as texts in the fixture or as a call's arguments.
VALUES_FIXTURE = {
    "logins": [{"login": "app", "password": PASSWORD, "defaultDatabase": "Values"}],
    "databases": [{"name": "Values", "procedures": [
        {"name": "Exact", "parameters": [
            {"name": "@Amount", "type": "decimal(38,10)"}, {"name": "@Cash", "type": "money"},
            {"name": "@Rounded", "type": "numeric(10,2)"}, {"name": "@Ratio", "type": "float"}],
         "script": [{"select": "SELECT @Amount AS Amount, @Cash AS Cash, @Rounded AS Rounded, "
                               "@Ratio AS Ratio",
                     "columns": [column("Amount", "decimal(38,10)"), column("Cash", "money"),
                                 column("Rounded", "numeric(10,2)"), column("Ratio", "float")],
                     "rows": [[{"parameter": "@Amount"}, {"parameter": "@Cash"},
                               {"parameter": "@Rounded"}, {"parameter": "@Ratio"}]]}]},
        {"name": "Stored", "script": [{
            "select": "SELECT Amount, Cash, Small FROM dbo.Ledger",
            "columns": [column("Amount", "decimal(38,10)"), column("Cash", "money"),
                        column("Small", "smallmoney")],
            "rows": [["1234567890123456789012345678.0123456789", "922337203685477.5807",
                      "-214748.3648"],
                     ["-0.0000000001", "-922337203685477.5808", "0.0001"]]}]},
        {"name": "Moments", "script": [{
            "select": "SELECT * FROM dbo.Moments",
            "columns": [column("T7", "time"), column("T0", "time(0)"), column("T3", "time(3)"),
                        column("D7", "datetime2"), column("D2", "datetime2(2)"),
                        column("O7", "datetimeoffset"), column("O0", "datetimeoffset(0)"),
                        column("G", "uniqueidentifier")],
            "rows": [["13:45:30.1234567", "23:59:59", "00:00:00.5", "2024-02-29 13:45:30.1234567",
                      "1900-01-01 00:00:00.01", "2024-03-01 01:30:00.1234567 +05:30",
                      "9999-12-31 23:59:59 -08:00", "6F9619FF-8B86-D011-B42D-00C04FC964FF"],
                     [None] * 8]}]},
    ]}]}


class RowValueTests(unittest.TestCase):
    """Rows of every fixture type reach the driver with their exact values."""

    @classmethod
    def setUpClass(cls):
        cls.endpoint = Endpoint(write_fixture(cls, VALUES_FIXTURE)).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.endpoint.__exit__()

    @classmethod
    def addCleanup(cls, function, *arguments):  # write_fixture's folder goes with the class
        cls.addClassCleanup(function, *arguments)

    def setUp(self):
        self.connection = self.endpoint.connect("Values")
        self.addCleanup(self.connection.close)

    def test_decimal_and_money_rows_keep_every_digit(self):
        self.assertEqual(self.connection.execute("EXEC [dbo].[Stored]").rows, [
            ["1234567890123456789012345678.0123456789", "922337203685477.5807", "-214748.3648"],
            ["-0.0000000001", "-922337203685477.5808", "0.0001"]])

    def test_decimal_and_money_arguments_are_exact_and_rounded_half_away_from_zero(self):
        cases = [
            ("numbers", "1234567890123456789012345678.0123456789, 922337203685477.5807, 2.345, 0.5",
             ["1234567890123456789012345678.0123456789", "922337203685477.5807", "2.35", "0.5"]),
            ("texts", "N'-1234567890123456789012345678.0123456789', '-922337203685477.5808', "
                      "N'-2.345', N'1e3'",
             ["-1234567890123456789012345678.0123456789", "-922337203685477.5808", "-2.35", "1000"]),
        ]
        for name, arguments, expected in cases:
            with self.subTest(name):
                rows = self.connection.execute(f"EXEC [dbo].[Exact] {arguments}").rows
                self.assertEqual([rows[0][0], rows[0][1], rows[0][2], str(float(rows[0][3]))
                                  .removesuffix(".0")], expected)
        for text in ("N'NaN'", "N'Infinity'", "N'12,5'"):
            with self.subTest(text):
                with self.assertRaises(odbc.OdbcError) as raised:
                    self.connection.execute(f"EXEC [dbo].[Exact] 1, {text}, 1, 1")
                self.assertEqual(raised.exception.natives(), [8114])
                self.assertIn("Error converting data type nvarchar to money.", str(raised.exception))

    def test_time_datetime2_datetimeoffset_and_uniqueidentifier_rows(self):
        rows = self.connection.execute("EXEC [dbo].[Moments]").rows
        self.assertEqual(rows, [
            ["13:45:30.1234567", "23:59:59", "00:00:00.500", "2024-02-29 13:45:30.1234567",
             "1900-01-01 00:00:00.01", "2024-03-01 01:30:00.1234567 +05:30",
             "9999-12-31 23:59:59 -08:00", "6F9619FF-8B86-D011-B42D-00C04FC964FF"],
            [None] * 8])

    def test_scaled_and_guid_values_on_the_wire(self):
        # (type, value, the bytes of the ROW's value: length, then the data)
        cases = [
            ("time(7)", "00:00:00.0000001", "05 01 00 00 00 00"),
            ("time(2)", "00:00:01.005", "03 65 00 00"),  # rounded half up to 1.01
            ("time(4)", "00:00:01", "04 10 27 00 00"),
            ("datetime2(7)", "0001-01-02 00:00:00", "08 00 00 00 00 00 01 00 00"),
            ("datetime2(0)", "0001-01-01 23:59:59.6", "06 00 00 00 01 00 00"),  # the next day
            ("datetimeoffset(0)", "0001-01-02 01:00:00 +01:00", "08 00 00 00 01 00 00 3c 00"),
            ("datetimeoffset(0)", "2000-01-01 00:00:00 -00:01", "08 3c 00 00 07 24 0b ff ff"),
            ("uniqueidentifier", "00112233-4455-6677-8899-aabbccddeeff",
             "10 33 22 11 00 55 44 77 66 88 99 aa bb cc dd ee ff"),
            ("datetime2(3)", None, "00"),
        ]
        import catalogue
        for sql_type, value, expected in cases:
            with self.subTest(sql_type=sql_type, value=value):
                encoded = catalogue.sql_type(sql_type).column("c").encode(value)
                self.assertEqual(encoded.hex(" "), expected)
        self.assertEqual(tds.row([catalogue.sql_type("time(3)").column("c")], ["12:00:00"])[:1],
                         b"\xd1")


if __name__ == "__main__":
    unittest.main()
