#!/usr/bin/env python3
"""A stand-in for SQL Server that FreeTDS's ODBC driver talks to as to the real one (TDS 7.4).

    tds_endpoint.py --fixture F [--log FILE] [--odbc-config DIR] [--latency-ms N]
                    [--drop-after-rows N] [--delay-ms N] [--refuse-noexec]
                    [--fail-parameter-query] [--never-answer] [--ignore-stdin]
                    [--drop-describing NAME [--drops N] [--away-after-drop]]
                    [--session-limit N [--close-extra-sessions]] [--break-listing-after N]
                    [--hold-descriptions-until-sessions N] [--hold-requests FILE]
                    [--fall-silent-at TEXT]
                    [--certificate PEM --key PEM [--force-encryption]] [--record DIR]
                    [--instance NAME]

Listens on 127.0.0.1 only, on a port the system picks, and prints "PORT <n>" once it listens.
It ends on SIGTERM or SIGINT, and when its standard input closes, so that it never outlives the
test that started it (--ignore-stdin turns that off for scripts that run it in the background).
Each connection is served by a process of its own, so connections never wait for each other.
--log appends one JSON line per SQL batch received, {"conn": <id>, "sql": "<text>"}, written at
once and before the batch is answered. --odbc-config writes into DIR an odbcinst.ini (driver
"FreeTDS") and an odbc.ini with one data source per fixture database, named like it, for
ODBCINI=DIR/odbc.ini and ODBCSYSINI=a folder with that odbcinst.ini (unixODBC reads ODBCSYSINI
once per process, so a program that starts several endpoints keeps one such folder). With
Server and Port in the data source, FreeTDS reads no freetds.conf.

Fixture (JSON):
    {"logins": [{"login": "app", "password": "...", "defaultDatabase": "Sales",
                 "defaultSchema": "dbo"}],
     "databases": [{"name": "Sales", "procedures": [
         {"owner": "dbo", "name": "Order Totals",
          "parameters": [{"name": "@CustomerId", "type": "int", "output": false}],
          "resultColumns": [{"name": "Total", "type": "decimal(18,2)", "nullable": true}],
          "probeReturnsColumns": false, "describeFails": false}]}]}
- defaultDatabase is optional; without it a login's default database is the first one.
  defaultSchema defaults to dbo.
- owner defaults to "dbo"; "sys" makes a system procedure. Types: int, smallint, tinyint,
  bigint, bit, char(n), varchar(n|max), nchar(n), nvarchar(n|max), sysname, datetime, date,
  time[(n)], datetime2[(n)], datetimeoffset[(n)] (n 0-7, default 7), decimal(p,s),
  numeric(p,s), money, smallmoney, float, real, uniqueidentifier, varbinary(n|max), xml,
  hierarchyid, geography, and the database's own types by [schema.]name:
  "types": [{"schema": "dbo", "name": "Name", "base": "nvarchar(50)"}] (alias types, CREATE
  TYPE ... FROM) and "tableTypes": [{"schema": "Website", "name": "OrderList",
  "columns": [{"name": "OrderId", "type": "int"}]}] (for READONLY table-valued parameters,
  which a call may leave out and cannot pass NULL or a literal to: error 206).
- A parameter with "output": true is reported as SQL Server reports OUTPUT (COLUMN_TYPE 2);
  "columnType", "dataType", "typeName" and "length" replace the values sp_sproc_columns gives,
  to test odd codes; "hasDefault": true lets a call leave it out.
- A result column without a name (or "") is a column SQL Server cannot name.
- "msShipped": true marks a procedure as shipped by Microsoft (sys.objects.is_ms_shipped), as the
  diagram procedures are that the management tools add to dbo; see shipped.py for the query.
- probeReturnsColumns: the probe under SET NOEXEC ON gives the result columns' metadata and no
  rows (SQL Server gives no result set). describeFails: sp_describe_first_result_set fails,
  with error 11526 (a temporary table), or with {"number": n, "message": "...",
  "severity": s} (severity 16 unless given; 20 or more ends the connection).
  body: what in the procedure's body stops sp_describe_first_result_set, one of
  {"tempTable": stmt} (11526), {"dynamicSql": stmt} (11514), {"clrProcedure": stmt} (11516),
  {"extendedProcedure": stmt} (11520), {"recursion": stmt} (11524), {"branches": [stmt1,
  stmt2]} (11512: two branches return different columns), {"missingObject": name} (208, then
  11529); the message quotes the statement and the procedure as SQL Server words it.
  describeError: "permissionDenied" (229) or "deadlock" (1205) fails the describe.
  parameterQueryFails: sp_sproc_columns about this procedure fails as --fail-parameter-query
  makes it fail for all, so that one description can fail among others.

  script, definition, encrypted, references: what the procedure does when it runs or is
  walked under SET FMTONLY ON, its text for OBJECT_DEFINITION and its rows in
  sys.sql_expression_dependencies (running.py describes them); without resultColumns and body
  the script gives both, as a server derives them.

Answers as SQL Server (collation SQL_Latin1_General_CP1_CI_AS) does:
- sp_stored_procedures [@sp_name, @sp_owner, @sp_qualifier, @fUsePattern] and
  sp_sproc_columns [@procedure_name, @procedure_owner, @procedure_qualifier, @column_name,
  @ODBCVer, @fUsePattern], sp_describe_first_result_set @tsql, sp_datatype_info[_100]:
  arguments by position, by name, or by position and then by name. Names and owners are LIKE
  patterns (%, _, [...], [^...]), compared without regard to letter case, or compared with =
  when @fUsePattern is 0. Without an owner, sp_sproc_columns reports the procedures of the
  caller's default schema, or if it has none of that name those of dbo; sp_stored_procedures
  looks in the default schema, then sys, then dbo; with neither name nor owner it lists all.
- A text literal without N is converted to the database's code page (Windows-1252): other
  characters become "?". Names, parameters and columns go as nvarchar (UTF-16).
- exec [database.][owner.]name arguments runs a fixture procedure (no rows); without an owner
  the name is looked for in sys, the default schema, then dbo.
- SET options (NOEXEC, FMTONLY and XACT_ABORT kept per connection), USE; BEGIN TRANSACTION,
  COMMIT, ROLLBACK, and the SELECTs of queries.py (@@TRANCOUNT, CURRENT_TRANSACTION_ID(),
  OBJECT_DEFINITION, sys.sql_expression_dependencies, literals). A procedure with a script
  runs it inside the caller's transaction: its sets with their rows, its own COMMIT or ROLLBACK
  (266 on return when @@TRANCOUNT changed), errors that end the statement or, under XACT_ABORT,
  roll back and end the batch, waits a cancel ends (under XACT_ABORT rolling back).
  Transaction ids come from one count for the whole server, so no two connections share one.
  Rows carry every fixture type: decimal and money exactly (texts keep all 38 digits),
  time, datetime2 and datetimeoffset as ISO texts with up to seven fractional digits
  (datetimeoffset with its +hh:mm), uniqueidentifier as its text. Under NOEXEC batches are compiled, not run:
  they give no result set, and an exec of an unknown procedure or with wrong arguments gives
  no error either (deferred name resolution); syntax errors still do.
Anything else gets SQL Server's error for an unknown procedure (2812) or a syntax error (102).

A batch may hold several statements, separated by ";" (outside quotes, brackets and comments)
or by a line that begins with EXEC, EXECUTE, SET, USE, SELECT or DECLARE. It is compiled whole
first: a syntax error anywhere, a procedure named without EXEC after the first statement
included, fails it with that one error (102, 195) and nothing runs. Then each statement runs
in turn and is answered as SQL Server answers it: a procedure call with its result set, a
DONEINPROC, RETURNSTATUS and DONEPROC; another statement with a DONE; DONE_MORE set on the
closing token of every answer but the batch's last. sp_describe_first_result_set raising an
error returns after it (ERROR, RETURNSTATUS 0, then DONEPROC with DONE_ERROR), a call refused
for its arguments gets no status, and the batch goes on; a deadlock victim (1205) ends the
batch there; an error of severity 20 or more ends it and the
connection (DONE with DONE_SRVERROR, then the socket is closed).

--latency-ms N waits N ms before the answer to every command (one wait per SQL batch, however
many statements it holds: one round trip), as a network and a server's compile would;
connections wait in parallel. The log has one line per SQL batch, logins not among them, so
that a benchmark counts the commands a client sent. Fault switches: --drop-after-rows N closes the
connection after the Nth row of any result that has that many; --delay-ms N waits before every
answer, the login's too; --refuse-noexec fails SET NOEXEC ON; --fail-parameter-query fails
sp_sproc_columns; --never-answer accepts connections and never answers.
--drop-describing NAME closes the connection in the middle of the description of procedure
NAME (halfway through the rows of sp_describe_first_result_set about it), on the first
connection that asks, --drops N times over all connections (default 1); with --away-after-drop
the server then stays away, as one that went down: every connection is closed at its next
command, and every later one as soon as it is accepted.
--session-limit N lets N sessions be open at once: a further login is refused as a logon trigger
that limits a login's sessions refuses it (error 17892), or with --close-extra-sessions accepted
and closed before its first command is answered, as a job that kills extra sessions would.
--break-listing-after N closes the connection after the Nth row of sp_stored_procedures's
listing. These counts are shared by all connection processes.
--hold-descriptions-until-sessions N holds the answer to sp_sproc_columns until N sessions have
logged in (for at most a minute), so that a test sees each of N connections get a description
however fast the others are. A client's cancel (attention) during a wait is answered at once,
as SQL Server stops a running batch, so that query timeouts leave the connection usable.
--hold-requests FILE reads a request longer than one packet up to its first packet and no
further until FILE exists, with a receive buffer small enough that the client is still writing
the request meanwhile; the log then gets {"conn": <id>, "held": true}, and {"conn": <id>,
"ended": true} when that connection ends. --fall-silent-at TEXT
makes a connection answer nothing more, not even an attention, from its first SQL batch that
begins with TEXT (letter case and leading blanks aside): a server that hung, or a network that
drops every packet.
Every packet of a client's message must have the type of its first: an attention (or any other
packet) before a request's last packet breaks the framing, which SQL Server answers by closing
the connection; the log then gets {"conn": <id>, "fault": "<what>"}. A request whose last packet
has the ignore bit is given up by the client and answered with a DONE alone.

Encryption (tds_tls.py): with --certificate and --key the endpoint encrypts as SQL Server with
a certificate does, by PRELOGIN's ENCRYPTION option: a client that offers OFF gets its LOGIN7
encrypted and the rest in the clear, one that offers ON the whole session; one that cannot
(NOT_SUP) gets none, or with --force-encryption ENCRYPT_REQ and its connection ends after
that PRELOGIN answer.
The TLS handshake travels in PRELOGIN packets, TLS 1.2 as SQL Server in TDS 7.x; then the
records go on the socket as they are. Without a certificate the answer is NOT_SUP.
--record DIR writes every byte each connection receives, as received, to DIR/conn-<n>.bin.
--instance NAME answers for that instance on UDP 127.0.0.1:1434 as SQL Server Browser does
(sql_browser.py), waiting while another endpoint holds that port; a PRELOGIN that names
another instance is refused.
"""

import argparse
import ctypes
import gc
import json
import multiprocessing
import os
import select
import signal
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import batches  # noqa: E402
import catalogue as cat  # noqa: E402
import queries  # noqa: E402
import running  # noqa: E402
import shipped  # noqa: E402
import sql_browser  # noqa: E402
import tds_protocol as tds  # noqa: E402
import tds_tls  # noqa: E402

LIBC = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1

TEMP_TABLE = ("The metadata could not be determined because statement 'SELECT * FROM #Work' "
              "in procedure '{}' uses a temp table.")


class Reply:
    """An answer: tokens before the rows, the rows, tokens after them. ends_batch: nothing more
    of the batch runs after it; closes: the connection ends after it is sent. cut_after: a fault
    switch's row count after which the connection is closed in place of the rest."""

    def __init__(self, head=b"", rows=(), tail=b"", ends_batch=False, closes=False):
        self.head, self.tail = head, tail
        self.rows = rows if isinstance(rows, tds.RowSet) else list(rows)
        self.cut_after = None
        self.ends_batch, self.closes = ends_batch or closes, closes
        # A procedure that waits: what comes before is sent, then after wait_ms resume() gives
        # the rest, unless the client cancels meanwhile.
        self.wait_ms, self.resume = None, None

    def data(self):
        rows = self.rows.data if isinstance(self.rows, tds.RowSet) else b"".join(self.rows)
        return self.head + rows + self.tail


class SharedCounts:
    """Counts that all connection processes see: drops left, whether the server went away,
    sessions open per login, the last transaction id given. Made before the first fork, so
    that every process shares them."""

    def __init__(self, drops):
        self.lock = multiprocessing.Lock()
        self.drops_left = multiprocessing.RawValue("i", drops)
        self.away = multiprocessing.RawValue("b", 0)
        self.sessions = multiprocessing.RawValue("i", 0)
        self.transaction_id = multiprocessing.RawValue("q", 1000)

    def next_transaction_id(self):
        """The server's next transaction id: one count for all connections, as SQL Server's
        ids never repeat across sessions."""
        with self.lock:
            self.transaction_id.value += 1
            return self.transaction_id.value

    def take_drop(self, away):
        with self.lock:
            if self.drops_left.value <= 0:
                return False
            self.drops_left.value -= 1
            if away:
                self.away.value = 1
            return True

    def gone_away(self):
        return bool(self.away.value)

    def open_session(self, limit):
        """True when one more session fits under the limit (None: no limit); it then counts."""
        with self.lock:
            if limit is not None and self.sessions.value >= limit:
                return False
            self.sessions.value += 1
            return True

    def close_session(self):
        with self.lock:
            self.sessions.value -= 1


def error(number, state, severity, text, procedure="", returned=False):
    return errors([(number, state, severity, text)], procedure, returned=returned)


def errors(messages, procedure="", in_procedure=None, returned=False):
    """One answer with several errors, as (number, state, severity, text). An error in a
    procedure call ends with the DONEPROC closing it, with the error bit; a procedure that ran
    and `returned` (sp_describe_first_result_set returns 0 even on an error) sends its status
    first, a call refused for its arguments none. A deadlock victim's error ends the batch, and
    the procedure with it; one of severity 20 or more ends the connection, its DONE marked as a
    server error (in place of the error bit)."""
    if in_procedure is None:
        in_procedure = bool(procedure)
    fatal = any(severity >= batches.FATAL_SEVERITY for _, _, severity, _ in messages)
    aborts = any(number in batches.BATCH_ABORTING for number, _, _, _ in messages)
    if fatal:
        closing = tds.done(tds.DONE_SRVERROR)
    elif in_procedure:
        closing = (tds.return_status(0) if returned and not aborts else b"") + tds.done_proc(tds.DONE_ERROR)
    else:
        closing = tds.done(tds.DONE_ERROR)
    return Reply(b"".join(tds.message(number, state, severity, text, procedure)
                          for number, state, severity, text in messages) + closing,
                 ends_batch=aborts, closes=fatal)


def procedure_result(columns, rows):
    head = tds.col_metadata(columns) if columns else b""
    tail = (tds.done_in_proc(len(rows)) if columns else b"") + tds.return_status(0) + tds.done_proc()
    return Reply(head, rows, tail)


def batch_reply(replies):
    """The answers of a batch's statements as one: DONE_MORE on the closing token of every
    answer but the last, as the client learns from it that more follows."""
    if len(replies) == 1:
        return replies[0]
    # A fault switch that cuts an answer closes the connection there: nothing after it is sent.
    cut = next((n for n, reply in enumerate(replies) if reply.cut_after is not None), None)
    if cut is not None:
        replies = replies[:cut + 1]
    before = b"".join(tds.with_more(reply.data()) for reply in replies[:-1])
    last = replies[-1]
    combined = Reply(before + last.head, last.rows, last.tail, last.ends_batch, last.closes)
    combined.cut_after = last.cut_after
    return combined


class Session:
    """One client connection after login: its database, default schema and NOEXEC setting."""

    def __init__(self, server, database, schema):
        self.options, self.database, self.schema, self.noexec = server.options, database, schema, False
        self.catalogue, self.counts = server.catalogue, server.counts
        self.fmtonly, self.xact_abort = False, False
        self.transaction = running.TransactionState(self.counts.next_transaction_id)

    def answer(self, text):
        """A batch: compiled whole, then run statement by statement. An ordinary error ends
        its statement only; a batch-ending one stops the rest."""
        try:
            statements = batches.parse_batch(text)
        except batches.SqlError as failure:  # compiling failed: nothing runs
            return error(failure.number, failure.state, failure.severity, failure.text)
        if not statements:
            return Reply(tds.done())
        return self.run_statements(statements, [])

    def run_statements(self, statements, replies):
        for position, statement in enumerate(statements):
            try:
                replies.append(self.run(statement))
            except batches.SqlError as failure:
                replies.append(error(failure.number, failure.state, failure.severity,
                                     failure.text, failure.procedure))
            if replies[-1].resume is not None:
                return self.waiting(replies, statements[position + 1:])
            if replies[-1].ends_batch:
                break
        return batch_reply(replies)

    def waiting(self, replies, rest):
        """The answer so far of a batch whose last statement waits; resuming it finishes that
        statement and runs the rest."""
        *before, last = replies
        sent = Reply(b"".join(tds.with_more(reply.data()) for reply in before) + last.head)
        sent.wait_ms = last.wait_ms

        def resume():
            following = last.resume()
            if following.resume is not None:
                return self.waiting([following], rest)
            return self.run_statements(rest, [following]) if not following.ends_batch \
                else following
        sent.resume = resume
        return sent

    def attention(self):
        """A cancel: the batch stops; under XACT_ABORT its transaction is rolled back."""
        if self.xact_abort:
            self.transaction.count = 0

    def run(self, statement):
        if isinstance(statement, shipped.ShippedQuery):
            if self.noexec:
                return Reply(tds.done())
            found = [] if self.fmtonly else shipped.rows(self.database)  # FMTONLY: metadata, no rows
            return Reply(shipped.answer_head(), found, shipped.answer_tail(len(found)))
        if isinstance(statement, batches.SetOption):
            return self.set_option(statement)
        if isinstance(statement, queries.Transaction):
            return Reply(running.transaction_statement(self, statement))
        if isinstance(statement, queries.Select):
            return Reply(running.select_statement(self, statement))
        if isinstance(statement, batches.Use):
            found = self.catalogue.database(statement.database)
            if found is None:
                return error(911, 1, 16, f"Database '{statement.database}' does not exist. "
                             "Make sure that the name is entered correctly.")
            old, self.database = self.database.name, found
            return Reply(tds.envchange(1, found.name, old) + tds.message(
                5701, 1, 0, f"Changed database context to '{found.name}'.", info=True) + tds.done())
        return self.call(statement)

    def set_option(self, statement):
        if statement.option == "noexec":
            if statement.value == "on" and self.options.refuse_noexec:
                return error(15247, 1, 16, "User does not have permission to perform this action.")
            self.noexec = statement.value == "on"
        elif statement.option in ("fmtonly", "xact_abort") and not self.noexec:
            setattr(self, statement.option, statement.value == "on")
        return Reply(tds.done())

    def exec_search(self):
        """Where an exec without an owner looks: sys, the caller's default schema, dbo."""
        return ["sys", self.schema, "dbo"]

    def system_procedure_name(self, call):
        name = call.name.lower()
        if name in cat.SYSTEM_PROCEDURES and (call.owner or "sys").lower() in ("sys", "dbo") \
                and (call.database is None or cat.equal(call.database, self.database.name)):
            return name
        return None

    def call(self, call):
        database = self.catalogue.database(call.database) if call.database else self.database
        system = self.system_procedure_name(call)
        if self.noexec:
            # Compiled, not run: an exec finds its procedure only when it runs (deferred name
            # resolution), so an unknown one or wrong arguments give no error either.
            procedure = database.find(call.name, call.owner, self.exec_search()) \
                if database and not system else None
            if procedure and procedure.probe_returns_columns and procedure.result_columns:
                return Reply(tds.col_metadata(procedure.columns()) + tds.done())
            return Reply(tds.done())
        if system:
            return self.system_procedure(system, call.arguments)
        procedure = database.find(call.name, call.owner, self.exec_search()) if database else None
        if procedure is None:
            return error(2812, 62, 16, f"Could not find stored procedure '{call.written_name()}'.")
        self.check_arguments(procedure, call.arguments)
        if self.fmtonly or procedure.runs_script:
            return self.procedure_run(running.procedure_answer(self, procedure, call.arguments))
        return procedure_result(procedure.columns(), [])

    @staticmethod
    def procedure_run(answer):
        """The answer of a procedure that runs, up to its end or its next wait."""
        chunks = []
        try:
            while True:
                item = next(answer)
                if isinstance(item, running.Wait):
                    reply = Reply(b"".join(chunks))
                    reply.wait_ms = item.milliseconds
                    reply.resume = lambda: Session.procedure_run(answer)
                    return reply
                chunks.append(item)
        except StopIteration as end:
            return Reply(b"".join(chunks), ends_batch=bool(end.value))

    @staticmethod
    def check_arguments(procedure, arguments):
        bound = cat.bind(procedure.name, [p["name"] for p in procedure.parameters], arguments)
        for name, table in procedure.table_parameters().items():
            given = bound.get(name)
            if given is not None and given.kind != "default":
                # Only a table variable of the type can be passed; NULL is "void".
                kind = {"null": "void type", "numeric": "numeric", "name": "nvarchar"}.get(
                    given.kind, given.kind)
                raise batches.SqlError(206, 2, 16, f"Operand type clash: {kind} is incompatible "
                                       f"with {table.name}", procedure.name)
        for parameter in procedure.required_parameters():
            if parameter["name"] not in bound:
                raise batches.SqlError(201, 4, 16, f"Procedure or function '{procedure.name}' "
                                       f"expects parameter '{parameter['name']}', which was not "
                                       "supplied.", procedure.name)

    def system_procedure(self, name, arguments):
        values = cat.system_arguments(name, arguments)
        database = self.database
        if name == "sp_describe_first_result_set":
            return self.describe(values["tsql"])
        if name == "sp_sproc_columns":
            denied = error(229, 5, 14, "The EXECUTE permission was denied on the object "
                           "'sp_sproc_columns', database 'mssqlsystemresource', schema 'sys'.",
                           "sp_sproc_columns")
            if self.options.fail_parameter_query:
                return denied
            use_pattern = values["fusepattern"] == 1
            pattern = values["procedure_name"] if values["procedure_name"] is not None else "%"
            procedures = self.reported(name, pattern, values["procedure_owner"],
                                       values["procedure_qualifier"], use_pattern,
                                       [self.schema, "dbo"])
            if any(p.parameter_query_fails for p in procedures):
                return denied
            rows = cat.sproc_columns_rows(database, procedures, values["column_name"],
                                          use_pattern, values["odbcver"] or 2)
            return procedure_result(cat.SPROC_COLUMNS, rows)
        if name == "sp_stored_procedures":
            procedures = self.reported(name, values["sp_name"], values["sp_owner"],
                                       values["sp_qualifier"], values["fusepattern"] == 1,
                                       [self.schema, "sys", "dbo"])
            reply = procedure_result(cat.STORED_PROCEDURES,
                                     cat.stored_procedures_rows(database, procedures))
            reply.cut_after = self.options.break_listing_after
            return reply
        return procedure_result(cat.DATATYPE_INFO, cat.datatype_info_rows(values["data_type"] or 0))

    def reported(self, procedure, name, owner, qualifier, use_pattern, search):
        """The procedures a catalogue procedure reports on; search: the schemas looked in, in
        order, when no owner is given."""
        database = self.database
        if qualifier is not None and not cat.equal(qualifier, database.name):
            if qualifier == "":
                return []
            raise batches.SqlError(15250, 1, 16, "The database name component of the object "
                                   "qualifier must be the name of the current database.",
                                   procedure)
        if name is None and owner is None:
            return database.procedures
        return database.matching(name, owner, search, use_pattern)

    def describe(self, text):
        procedure_name = "sp_describe_first_result_set"
        if not isinstance(text, str):
            return error(201, 4, 16, f"Procedure or function '{procedure_name}' expects "
                         "parameter '@tsql', which was not supplied.", procedure_name)
        # The batch in @tsql is compiled whole; its first procedure call is described.
        try:
            calls = [s for s in batches.parse_batch(text) if isinstance(s, batches.Call)]
        except batches.SqlError as failure:
            return errors([(failure.number, failure.state, failure.severity, failure.text)],
                          in_procedure=True, returned=True)
        if not calls:
            return procedure_result(cat.DESCRIBE_FIRST_RESULT_SET, [])
        inner = calls[0]
        database = self.catalogue.database(inner.database) if inner.database else self.database
        procedure = database.find(inner.name, inner.owner, self.exec_search()) if database else None
        if procedure is None:
            return errors([(2812, 62, 16, "Could not find stored procedure "
                            f"'{inner.written_name()}'.")], in_procedure=True, returned=True)
        try:
            self.check_arguments(procedure, inner.arguments)
        except batches.SqlError as failure:
            if failure.number != 206:
                raise
            # The analysed call fails on its only path: that error, then the summary.
            return errors([(failure.number, failure.state, failure.severity, failure.text),
                           (11529, 1, 16, "The metadata could not be determined because every "
                            "code path results in an error; see previous errors for some of "
                            "these.")], procedure_name, returned=True)
        derived = procedure.describe_errors()
        if derived:
            return errors(derived, procedure_name, returned=True)
        failure = procedure.describe_fails
        if failure:
            if isinstance(failure, dict):
                return error(failure["number"], 1, failure.get("severity", 16),
                             failure["message"], procedure_name, returned=True)
            return error(11526, 1, 16, TEMP_TABLE.format(procedure.name), procedure_name, returned=True)
        reply = procedure_result(cat.DESCRIBE_FIRST_RESULT_SET, cat.describe_rows(procedure))
        chosen = self.options.drop_describing
        if chosen is not None and cat.equal(chosen, procedure.name) \
                and self.counts.take_drop(self.options.away_after_drop):
            reply.cut_after = len(reply.rows) // 2
        return reply


class Connection(socketserver.BaseRequestHandler):
    def setup(self):
        self.number = self.server.connections
        self.packet_size = 4096
        self.counted = False
        self.session = None
        record = self.server.options.record
        self.raw = tds_tls.RecordedSocket(
            self.request, os.path.join(record, f"conn-{self.number}.bin") if record else None)
        self.request = self.raw
        self.silent = False

    def finish(self):
        if self.counted:
            self.server.counts.close_session()
        self.raw.close_record()
        if self.server.options.hold_requests:
            self.server.log_event(self.number, ended=True)

    def handle(self):
        try:
            if self.server.options.never_answer:
                while self.request.recv(65536):
                    pass
                return
            if self.server.counts.gone_away():
                return  # the server is down: the connection ends as soon as it is accepted
            session = self.login()
            if session == "kill":
                tds.read_message(self.request)  # killed before its first command is answered
                return
            self.session = session
            if session and self.server.sessions is not None:
                os.write(self.server.sessions.fileno(), b".")
            while session:
                kind, payload = self.read_request()
                if self.server.counts.gone_away():
                    return  # the server went down: no answer comes
                if self.silent or self.falls_silent(kind, payload):
                    continue
                if kind is None:  # the client gave the request up before its end
                    reply, wait = Reply(tds.done()), 0
                elif kind == tds.SQL_BATCH:
                    text = tds.parse_sql_batch(payload)
                    self.server.log_batch(self.number, text)
                    reply = self.answer(session, text)
                    wait = self.server.options.latency_ms
                elif kind == tds.ATTENTION:  # came after its answer: nothing left to stop
                    self.request.sendall(tds.packets(tds.done(tds.DONE_ATTN), self.packet_size))
                    continue
                elif kind == tds.TRANSACTION_MANAGER:  # commit or rollback: nothing to keep
                    reply, wait = Reply(tds.done()), self.server.options.latency_ms
                else:
                    wait = 0
                    what = "an RPC, as a prepared statement is sent" if kind == tds.RPC else \
                        f"a request of type {kind:#04x}"
                    reply = error(50000, 1, 16, f"This test endpoint answers SQL batches only, "
                                  f"not {what}.")
                if kind == tds.SQL_BATCH and self.server.sessions is not None and \
                        text.lstrip().lower().startswith("sp_sproc_columns"):
                    self.wait_for_sessions()
                if not self.send(reply, wait):
                    return
        except tds.ProtocolViolation as violation:
            self.server.log_event(self.number, fault=str(violation))
        except (tds.ConnectionClosed, ConnectionError):
            pass

    def read_request(self):
        hold = self.server.options.hold_requests
        return tds.read_message(self.request, (lambda: self.hold(hold)) if hold else None)

    def hold(self, release):
        """Reads no more of the request until the release file exists (for at most ten
        minutes)."""
        self.server.log_event(self.number, held=True)
        deadline = time.monotonic() + 600
        while not os.path.exists(release) and time.monotonic() < deadline:
            time.sleep(0.01)

    def falls_silent(self, kind, payload):
        prefix = self.server.options.fall_silent_at
        if not prefix or kind != tds.SQL_BATCH:
            return False
        text = tds.parse_sql_batch(payload)
        self.silent = text.lstrip().lower().startswith(prefix.lower())
        if self.silent:
            self.server.log_batch(self.number, text)  # received, never answered
        return self.silent

    @staticmethod
    def answer(session, text):
        try:
            return session.answer(text)
        except Exception as failure:  # a fault of the endpoint: tell the test, keep serving
            traceback.print_exc()
            return error(50000, 1, 16, f"The test endpoint failed on this batch: {failure!r}")

    def login(self):
        kind, payload = tds.read_message(self.request)
        encryption = tds_tls.NONE
        if kind == tds.PRELOGIN:
            encryption = self.prelogin(payload)
            if encryption == tds_tls.REFUSE:
                return None
            if encryption != tds_tls.NONE:
                channel = tds_tls.TlsChannel(self.raw, self.server.tls_context)
                try:
                    channel.handshake(self.packet_size)
                except tds_tls.HandshakeFailed as failure:
                    print(f"connection {self.number}: TLS handshake failed: {failure}",
                          file=sys.stderr, flush=True)
                    return None
                self.request = channel
            kind, payload = tds.read_message(self.request)
        if encryption == tds_tls.LOGIN_ONLY:
            # The client sends the login record alone in TLS and goes on in the clear.
            if not self.request.idle():
                return None
            self.request = self.raw
        if kind != tds.LOGIN7:
            return None
        login = tds.parse_login7(payload)
        database, errors = self.server.catalogue.check_login(
            login["user"], login["password"], login["database"])
        if errors:
            self.send(Reply(b"".join(errors) + tds.done(tds.DONE_ERROR)))
            return None
        options = self.server.options
        fits = self.server.counts.open_session(options.session_limit)
        if not fits and not options.close_extra_sessions:
            self.send(Reply(tds.message(17892, 1, 14, f"Logon failed for login '{login['user']}' "
                                        "due to trigger execution.") + tds.done(tds.DONE_ERROR)))
            return None
        self.counted = fits
        self.packet_size = max(512, min(login["packet_size"], 32767))
        self.send(Reply(tds.login_reply(database.name, self.packet_size)))
        if not fits:
            return "kill"
        schema = self.server.catalogue.logins[login["user"]]["defaultSchema"]
        return Session(self.server, database, schema)

    def prelogin(self, payload):
        """Answers the client's PRELOGIN; what is to be encrypted (tds_tls's modes)."""
        try:
            options = tds.parse_prelogin(payload)
        except ValueError:
            return tds_tls.REFUSE
        offered = options.get(tds.PL_ENCRYPTION, bytes([tds.ENCRYPT_OFF]))[:1] or b"\0"
        server_options = self.server.options
        answer, mode = tds_tls.negotiate(offered[0], self.server.tls_context is not None,
                                         server_options.force_encryption)
        asked = options.get(tds.PL_INSTOPT, b"").split(b"\0", 1)[0].decode("latin-1")
        ours = server_options.instance or "MSSQLServer"
        mismatch = bool(asked) and asked.upper() != ours.upper()
        self.send(Reply(tds.prelogin_reply(answer, mismatch)))
        return tds_tls.REFUSE if mismatch else mode

    def wait_for_sessions(self):
        deadline = time.monotonic() + 60
        wanted = self.server.options.hold_descriptions_until_sessions
        while os.fstat(self.server.sessions.fileno()).st_size < wanted:
            if time.monotonic() > deadline:
                return
            time.sleep(0.005)

    def cancelled_while_waiting(self, milliseconds):
        """Waits before an answer; True when the client sent an attention meanwhile, which
        SQL Server answers at once, in place of the results of the cancelled batch."""
        deadline = time.monotonic() + milliseconds / 1000
        while (left := deadline - time.monotonic()) > 0:
            if self.request.pending() or select.select([self.request], [], [], left)[0]:
                kind, _ = tds.read_message(self.request)
                if kind == tds.ATTENTION:
                    return True
        return False

    def send(self, reply, latency_ms=0):
        """Sends an answer after the delay and a command's latency; False when the connection
        was dropped on purpose."""
        options = self.server.options
        wait = options.delay_ms + latency_ms
        if wait and self.cancelled_while_waiting(wait):
            self.request.sendall(tds.packets(tds.done(tds.DONE_ATTN), self.packet_size))
            return True
        while reply.wait_ms is not None:  # a procedure that waits: send what came before it
            if reply.head:
                self.request.sendall(tds.packets(reply.head, self.packet_size, final=False))
            if self.cancelled_while_waiting(reply.wait_ms):
                self.session.attention()
                self.request.sendall(tds.packets(tds.done(tds.DONE_ATTN), self.packet_size))
                return True
            reply = reply.resume()
        limit = options.drop_after_rows
        if reply.cut_after is not None and reply.head and len(reply.rows) >= reply.cut_after:
            limit = reply.cut_after
        if limit is not None and reply.head and len(reply.rows) >= limit:
            partial = reply.head + b"".join(reply.rows[:limit])
            self.request.sendall(tds.packets(partial, self.packet_size, final=False))
            self.request.shutdown(socket.SHUT_RDWR)
            return False
        rows = reply.rows.data if isinstance(reply.rows, tds.RowSet) else b"".join(reply.rows)
        payload = reply.head + rows + reply.tail
        self.request.sendall(tds.packets(payload, self.packet_size))
        if reply.closes:  # an error of severity 20 or more ends the connection

            self.request.shutdown(socket.SHUT_RDWR)
            return False
        return True


class Endpoint(socketserver.TCPServer):
    """Serves each connection in a process of its own, so that answers on one connection never
    wait for those on another. One such process is forked ahead and waits for the next
    connection, so that no client waits for a fork (of a large catalogue, that takes a while)."""

    def __init__(self, options):
        self.options = options
        self.tls_context = tds_tls.server_context(options.certificate, options.key) \
            if options.certificate else None
        self.catalogue = cat.Catalogue(options.fixture)
        for database in self.catalogue.databases:
            cat.stored_procedures_rows(database)  # large listings cost no time when asked for
        gc.freeze()  # connection processes then share the catalogue's memory
        self.pid = os.getpid()
        self.connections = 0
        self.counts = SharedCounts(options.drops)
        # One byte per session that logged in, appended by the connection processes.
        self.sessions = self.session_count_file() if options.hold_descriptions_until_sessions \
            else None
        # One write per line to a file opened for appending: lines of several connection
        # processes never mix.
        self.log = os.open(options.log, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600) \
            if options.log else None
        super().__init__(("127.0.0.1", 0), Connection)
        # SQL Server Browser's answers come from this process; connection processes close
        # their copy of its socket, so that the port is free as soon as the endpoint ends.
        self.browser = sql_browser.Browser({options.instance: self.server_address[1]}) \
            if options.instance else None
        self.spare = self.fork_spare()

    @staticmethod
    def session_count_file():
        descriptor, path = tempfile.mkstemp(prefix="tds-endpoint-sessions-")
        try:
            return open(os.open(path, os.O_WRONLY | os.O_APPEND), "ab", buffering=0)
        finally:
            os.close(descriptor)
            os.unlink(path)

    def fork_spare(self):
        """A connection process that waits for its socket: (pid, the parent's end of the
        channel that brings it)."""
        ours, theirs = socket.socketpair()
        pid = os.fork()
        if pid:
            theirs.close()
            return pid, ours
        status = 1
        try:
            ours.close()
            self.socket.close()
            if self.browser is not None:
                self.browser.socket.close()
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)  # it ends with the endpoint
            if os.getppid() == self.pid:  # else the endpoint ended before that was asked for
                number, descriptors, _, _ = socket.recv_fds(theirs, 32, 1)
                if descriptors:  # nothing comes when the endpoint ends first
                    self.connections = int(number)
                    request = socket.socket(fileno=descriptors[0])
                    self.finish_request(request, None)  # the handler has no use for the address
                    request.close()
            status = 0
        except Exception:
            traceback.print_exc()
        finally:
            os._exit(status)

    def process_request(self, request, client_address):
        self.connections += 1
        for _ in range(2):
            _, channel = self.spare
            try:
                socket.send_fds(channel, [str(self.connections).encode()], [request.fileno()])
                break
            except OSError:  # the spare process is gone: fork another one
                channel.close()
                self.spare = self.fork_spare()
        channel.close()
        self.close_request(request)  # the connection's process has its own copy
        self.spare = self.fork_spare()

    def service_actions(self):
        """Collects the connection processes that ended."""
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return

    def log_batch(self, connection, text):
        self.log_event(connection, sql=text)

    def log_event(self, connection, **fields):
        if self.log is not None:
            os.write(self.log, (json.dumps({"conn": connection, **fields}) + "\n").encode())

    def server_bind(self):
        if self.options.hold_requests:
            # Taken over by every accepted socket: a held request fills it soon.
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        super().server_bind()

    def close_log(self):
        if self.log is not None:
            os.close(self.log)
            self.log = None


def freetds_driver():
    path = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"
    if os.path.exists(path):
        return path
    listing = subprocess.run(["dpkg", "-L", "tdsodbc"], capture_output=True, text=True).stdout
    found = [line for line in listing.splitlines() if line.endswith("/libtdsodbc.so")]
    if not found:
        raise SystemExit("FreeTDS's ODBC driver (package tdsodbc) is not installed")
    return found[0]


def write_odbc_config(folder, port, databases):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "odbcinst.ini"), "w") as out:
        out.write(f"[FreeTDS]\nDescription = FreeTDS\nDriver = {freetds_driver()}\n")
    with open(os.path.join(folder, "odbc.ini"), "w") as out:
        for database in databases:
            out.write(f"[{database.name}]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = {port}\n"
                      f"TDS_Version = 7.4\nDatabase = {database.name}\n\n")


def parse_options(argv):
    parser = argparse.ArgumentParser(description="Local SQL Server (TDS 7.4) test endpoint")
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--log")
    parser.add_argument("--odbc-config")
    parser.add_argument("--drop-after-rows", type=int)
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--latency-ms", type=int, default=0)
    parser.add_argument("--refuse-noexec", action="store_true")
    parser.add_argument("--fail-parameter-query", action="store_true")
    parser.add_argument("--never-answer", action="store_true")
    parser.add_argument("--ignore-stdin", action="store_true")
    parser.add_argument("--drop-describing")
    parser.add_argument("--drops", type=int, default=1)
    parser.add_argument("--away-after-drop", action="store_true")
    parser.add_argument("--session-limit", type=int)
    parser.add_argument("--close-extra-sessions", action="store_true")
    parser.add_argument("--break-listing-after", type=int)
    parser.add_argument("--hold-descriptions-until-sessions", type=int, default=0)
    parser.add_argument("--hold-requests")
    parser.add_argument("--fall-silent-at")
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    parser.add_argument("--force-encryption", action="store_true")
    parser.add_argument("--record")
    parser.add_argument("--instance")
    options = parser.parse_args(argv)
    if bool(options.certificate) != bool(options.key):
        parser.error("--certificate and --key go together")
    if options.force_encryption and not options.certificate:
        parser.error("--force-encryption needs --certificate")
    return options


def main(argv=None):
    options = parse_options(argv)
    server = Endpoint(options)
    port = server.server_address[1]
    if options.odbc_config:
        write_odbc_config(options.odbc_config, port, server.catalogue.databases)
    stop = threading.Event()
    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, lambda *_: stop.set())
    if not options.ignore_stdin:
        threading.Thread(target=lambda: (drain(0), stop.set()), daemon=True).start()
    threading.Thread(target=lambda: (stop.wait(), server.shutdown()), daemon=True).start()
    print(f"PORT {port}", flush=True)
    # Connections are forked from this thread: their death signal follows its end.
    server.serve_forever()
    if server.browser is not None:
        server.browser.close()
    server.server_close()
    server.close_log()
    os._exit(0)


def drain(descriptor):
    while os.read(descriptor, 4096):
        pass


if __name__ == "__main__":
    main()
