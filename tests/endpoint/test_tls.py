"""The endpoint's TLS and SQL Server Browser, through FreeTDS as a client reaches SQL Server:
a server section of a freetds.conf (host, port, encryption, ca file) reached by a data source's
Servername."""

import os
import shutil
import socket
import struct
import subprocess
import tempfile
import unittest

import make_certificates
import odbc_client as odbc
import tds_protocol as tds
import tds_tls
from test_endpoint import PASSWORD, SALES, Endpoint

CERTIFICATES = tempfile.mkdtemp(prefix="endpoint-test-certificates-")
SERVERS = make_certificates.make(CERTIFICATES)
CA = os.path.join(CERTIFICATES, "ca.pem")
OTHER_CA = os.path.join(CERTIFICATES, "other-ca.pem")
# What FreeTDS says for every refused handshake, whatever the reason.
CONNECTION_FAILED = 20002


def tearDownModule():
    shutil.rmtree(CERTIFICATES, ignore_errors=True)


class TlsEndpoint(Endpoint):
    """An endpoint with a server certificate (or none), recording every byte it receives; the
    data source Tls reaches it through the freetds.conf section "test"."""

    def __init__(self, certificate="server", *flags):
        self.record = tempfile.mkdtemp(prefix="endpoint-test-record-")
        tls = ["--certificate", SERVERS[certificate][0], "--key", SERVERS[certificate][1]] \
            if certificate else []
        super().__init__(SALES, "--record", self.record, *tls, *flags)
        with open(os.path.join(self.folder, "odbc.ini"), "a") as ini:
            ini.write("[Tls]\nDriver = FreeTDS\nServername = test\nDatabase = Sales\n\n")
        self.freetds_conf = os.path.join(self.folder, "freetds.conf")

    def configure(self, encryption, ca_file=None, host="localhost", port=None, instance=None):
        lines = ["[global]", "", "[test]", f"host = {host}", "tds version = 7.4",
                 f"encryption = {encryption}"]
        lines += [f"instance = {instance}"] if instance else [f"port = {port or self.port}"]
        lines += [f"ca file = {ca_file}"] if ca_file else []
        with open(self.freetds_conf, "w") as conf:
            conf.write("\n".join(lines) + "\n")

    def __enter__(self):
        super().__enter__()
        self.saved_conf = os.environ.get("FREETDSCONF")
        os.environ["FREETDSCONF"] = self.freetds_conf
        return self

    def __exit__(self, *_):
        if self.saved_conf is None:
            os.environ.pop("FREETDSCONF", None)
        else:
            os.environ["FREETDSCONF"] = self.saved_conf
        super().__exit__()
        shutil.rmtree(self.record, ignore_errors=True)

    def received(self):
        """The bytes of each connection, in the order the connections came."""
        names = sorted((name for name in os.listdir(self.record) if name.endswith(".bin")),
                       key=lambda name: int(name[5:-4]))
        result = []
        for name in names:
            with open(os.path.join(self.record, name), "rb") as record:
                result.append(record.read())
        return result


def split_record(data):
    """A connection's bytes as what came: ("tds", packet type, payload) for each TDS packet
    in the clear, ("tls", record type) for each TLS record straight on the socket."""
    parts, position = [], 0
    while position < len(data):
        if data[position] in (0x14, 0x15, 0x16, 0x17):
            _, length = struct.unpack_from(">HH", data, position + 1)
            parts.append(("tls", data[position]))
            position += 5 + length
        else:
            kind, _, length = struct.unpack_from(">BBH", data, position)
            parts.append(("tds", kind, data[position + 8:position + length]))
            position += length
    return parts


def scrambled(text):
    """The password as LOGIN7 carries it: UTF-16, each byte's halves swapped, then XOR 0xA5."""
    return bytes((((b << 4) & 0xF0) | (b >> 4)) ^ 0xA5 for b in text.encode("utf-16-le"))


def shape(parts):
    """The record in short: TDS packets by type name, TLS records by type."""
    names = {tds.PRELOGIN: "PRELOGIN", tds.LOGIN7: "LOGIN7", tds.SQL_BATCH: "SQL_BATCH"}
    short = []
    for part in parts:
        if part[0] == "tds":
            carries_tls = part[1] == tds.PRELOGIN and part[2][:1] in (b"\x14", b"\x15", b"\x16")
            short.append("PRELOGIN(TLS)" if carries_tls else names.get(part[1], hex(part[1])))
        else:
            short.append({0x17: "TLS data", 0x15: "TLS alert"}.get(part[1], "TLS"))
    # runs of the same item as one
    return [item for n, item in enumerate(short) if n == 0 or short[n - 1] != item]


class EncryptionTests(unittest.TestCase):
    def test_what_is_encrypted_follows_the_negotiation(self):
        # FreeTDS's settings: off offers no encryption (NOT_SUP), request offers OFF (the
        # login alone is encrypted), require offers ON (the whole session is).
        cases = [
            ("off", [], b"\x02", ["PRELOGIN", "LOGIN7", "SQL_BATCH"]),
            ("request", [], b"\x00", ["PRELOGIN", "PRELOGIN(TLS)", "TLS data", "SQL_BATCH"]),
            ("require", [], b"\x01", ["PRELOGIN", "PRELOGIN(TLS)", "TLS data"]),
            # A server that forces encryption encrypts a session whose client only offered OFF.
            ("request", ["--force-encryption"], b"\x00", ["PRELOGIN", "PRELOGIN(TLS)", "TLS data"]),
        ]
        for encryption, flags, offered, expected in cases:
            with self.subTest(encryption=encryption, flags=flags), \
                    TlsEndpoint("server", *flags) as endpoint:
                endpoint.configure(encryption, CA)
                with endpoint.connect("Tls") as connection:
                    rows = connection.execute("sp_stored_procedures").rows
                self.assertIn("AddOrder;1", [row[2] for row in rows])
                [data] = endpoint.received()
                parts = split_record(data)
                self.assertEqual(tds.parse_prelogin(parts[0][2])[tds.PL_ENCRYPTION], offered)
                self.assertEqual(shape(parts), expected)
                # The password, in the clear or scrambled as LOGIN7 carries it, travels in
                # the clear only when nothing is encrypted.
                if encryption == "off":
                    self.assertIn(scrambled(PASSWORD), data)
                else:
                    self.assertNotIn(scrambled(PASSWORD), data)
                    self.assertNotIn(PASSWORD.encode("utf-16-le"), data)

    def test_no_login_before_the_handshake(self):
        with TlsEndpoint("server") as endpoint:
            endpoint.configure("require", CA)
            with endpoint.connect("Tls") as connection:
                connection.execute("SET NOEXEC ON")
            [data] = endpoint.received()
        parts = split_record(data)
        handshake_end = max(n for n, part in enumerate(parts) if part[0] == "tds")
        clear = b"".join(part[2] for part in parts[:handshake_end + 1])
        self.assertEqual([part[1] for part in parts[:handshake_end + 1]],
                         [tds.PRELOGIN] * (handshake_end + 1))
        self.assertTrue(all(part == ("tls", 0x17) for part in parts[handshake_end + 1:]), parts)
        for text in (PASSWORD, "app", "SET NOEXEC"):
            self.assertNotIn(text.encode("utf-16-le"), data, text)
        self.assertNotIn(scrambled(PASSWORD), clear)

    def test_refused_certificates_give_the_drivers_reason(self):
        # FreeTDS's diagnostic is one text for all; its trace tells the reason (GnuTLS's
        # certificate status: 0x400 expired, 0x40 signer not found).
        cases = [
            ("wronghost", CA, "Certificate hostname does not match"),
            ("expired", CA, "Certificate status: 1026"),
            ("server", OTHER_CA, "Certificate status: 66"),
        ]
        for certificate, ca_file, reason in cases:
            with self.subTest(certificate=certificate), TlsEndpoint(certificate) as endpoint:
                endpoint.configure("require", ca_file)
                # FreeTDS opens its trace once per process: each try in a process of its own.
                trace = os.path.join(endpoint.folder, "freetds.trace")
                done = subprocess.run(
                    ["isql", "-b", "-v", "Tls", "app", PASSWORD], input="", capture_output=True,
                    text=True, timeout=60, env=dict(endpoint.environment, TDSDUMP=trace,
                                                    FREETDSCONF=endpoint.freetds_conf))
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("Adaptive Server connection failed", done.stdout + done.stderr)
                with open(trace, errors="replace") as lines:
                    self.assertIn(reason, lines.read())
                [data] = endpoint.received()
                self.assertNotIn("TLS data", shape(split_record(data)))  # no login was sent

    def test_without_a_ca_file_any_certificate_is_accepted(self):
        # What trusting the server's certificate means with FreeTDS: the session is encrypted
        # but anyone in the middle could have answered.
        with TlsEndpoint("wronghost") as endpoint:
            endpoint.configure("require")
            with endpoint.connect("Tls") as connection:
                self.assertIsNone(connection.execute("SET NOEXEC ON"))
            [data] = endpoint.received()
        self.assertEqual(shape(split_record(data)), ["PRELOGIN", "PRELOGIN(TLS)", "TLS data"])

    def test_a_side_that_cannot_encrypt_when_the_other_must(self):
        cases = [
            # The server has no certificate; the client requires encryption and gives up.
            (None, [], "require"),
            # The server forces encryption; the client offers none, and the server ends it.
            ("server", ["--force-encryption"], "off"),
        ]
        for certificate, flags, encryption in cases:
            with self.subTest(certificate=certificate, encryption=encryption), \
                    TlsEndpoint(certificate, *flags) as endpoint:
                endpoint.configure(encryption, CA)
                with self.assertRaises(odbc.OdbcError) as raised:
                    endpoint.connect("Tls")
                self.assertIn(CONNECTION_FAILED, raised.exception.natives())
                [data] = endpoint.received()
                self.assertEqual(shape(split_record(data)), ["PRELOGIN"])

    def test_a_forcing_server_answers_a_client_that_cannot_encrypt_with_encrypt_req(self):
        with TlsEndpoint("server", "--force-encryption") as endpoint:
            with socket.create_connection(("127.0.0.1", endpoint.port), timeout=60) as client:
                offer = tds.prelogin_reply(tds.ENCRYPT_NOT_SUP)  # a client's has the same options
                client.sendall(tds.packets(offer, 4096, kind=tds.PRELOGIN))
                kind, answer = tds.read_message(client)
                self.assertEqual(kind, tds.REPLY)
                self.assertEqual(tds.parse_prelogin(answer)[tds.PL_ENCRYPTION],
                                 bytes([tds.ENCRYPT_REQ]))
                self.assertEqual(client.recv(1), b"")  # and the server ends the connection

    def test_negotiation_follows_the_prelogin_table(self):
        # (client's value, server forces encryption, the server's answer, what is encrypted)
        cases = [
            (tds.ENCRYPT_OFF, False, tds.ENCRYPT_OFF, tds_tls.LOGIN_ONLY),
            (tds.ENCRYPT_ON, False, tds.ENCRYPT_ON, tds_tls.SESSION),
            (tds.ENCRYPT_NOT_SUP, False, tds.ENCRYPT_NOT_SUP, tds_tls.NONE),
            (tds.ENCRYPT_REQ, False, tds.ENCRYPT_ON, tds_tls.SESSION),
            (tds.ENCRYPT_OFF, True, tds.ENCRYPT_REQ, tds_tls.SESSION),
            (tds.ENCRYPT_ON, True, tds.ENCRYPT_ON, tds_tls.SESSION),
            (tds.ENCRYPT_NOT_SUP, True, tds.ENCRYPT_REQ, tds_tls.REFUSE),
            (tds.ENCRYPT_REQ, True, tds.ENCRYPT_ON, tds_tls.SESSION),
        ]
        for client, forced, answer, mode in cases:
            with self.subTest(client=client, forced=forced):
                self.assertEqual(tds_tls.negotiate(client, True, forced), (answer, mode))


class BrowserTests(unittest.TestCase):
    def test_an_instance_is_found_through_the_browser(self):
        with TlsEndpoint("server", "--instance", "SALES") as endpoint:
            endpoint.configure("require", CA, instance="sales")
            with endpoint.connect("Tls") as connection:
                self.assertIsNone(connection.execute("SET NOEXEC ON"))
            endpoint.configure("require", CA, instance="OTHER")
            with self.assertRaises(odbc.OdbcError):
                endpoint.connect("Tls", login_timeout=5)
            self.assertEqual(len(endpoint.received()), 1)  # the unknown instance got no port

    def test_answers_as_sql_server_browser(self):
        import sql_browser
        instances = {"SALES": 50123, "HR": 50124}
        one = b"ServerName;S;InstanceName;SALES;IsClustered;No;Version;16.0.1000.6;tcp;50123;;"
        cases = [
            (b"\x04sales\x00", one),
            (b"\x04SALES", one),
            (b"\x04OTHER\x00", None),
            (b"\x03", one + one.replace(b"SALES", b"HR").replace(b"50123", b"50124")),
            (b"\x0f\x01SALES\x00", None),
            (b"", None),
        ]
        for request, text in cases:
            with self.subTest(request=request):
                reply = sql_browser.answer(request, "S", instances)
                expected = None if text is None else struct.pack("<BH", 5, len(text)) + text
                self.assertEqual(reply, expected)


if __name__ == "__main__":
    unittest.main()
