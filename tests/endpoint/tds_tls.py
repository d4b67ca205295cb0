"""TLS as SQL Server speaks it in TDS 7.x: the PRELOGIN ENCRYPTION negotiation, the handshake
carried in PRELOGIN packets, then TLS records straight on the socket, for the login only or for
the whole session; and a record of every byte a connection receives."""

import os
import ssl

import tds_protocol as tds

NONE, LOGIN_ONLY, SESSION, REFUSE = "none", "login only", "session", "refuse"


def negotiate(client, has_certificate, forced):
    """(the server's ENCRYPTION answer, what is encrypted) for the client's ENCRYPTION value,
    as SQL Server decides: a server without a certificate cannot encrypt (the client then
    decides whether to go on); one that forces encryption answers a client that cannot with
    ENCRYPT_REQ and ends the connection; a client that offers nothing more than OFF gets its
    login encrypted only."""
    if not has_certificate:
        return tds.ENCRYPT_NOT_SUP, NONE
    if client == tds.ENCRYPT_NOT_SUP:
        return (tds.ENCRYPT_REQ, REFUSE) if forced else (tds.ENCRYPT_NOT_SUP, NONE)
    if client == tds.ENCRYPT_OFF and not forced:
        return tds.ENCRYPT_OFF, LOGIN_ONLY
    return (tds.ENCRYPT_REQ if forced and client == tds.ENCRYPT_OFF else tds.ENCRYPT_ON), SESSION


def server_context(certificate, key):
    """TLS 1.2 at most, as SQL Server offers in TDS 7.x (1.3 comes with TDS 8 only)."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(certificate, key)
    return context


class RecordedSocket:
    """A connection's socket that appends every byte it receives, as received, to a file,
    before anything reads it."""

    def __init__(self, sock, path):
        self.sock = sock
        self.record = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600) if path else None

    def recv(self, count):
        data = self.sock.recv(count)
        if data and self.record is not None:
            os.write(self.record, data)
        return data

    def sendall(self, data):
        self.sock.sendall(data)

    def shutdown(self, how):
        self.sock.shutdown(how)

    def fileno(self):
        return self.sock.fileno()

    def pending(self):
        return 0

    def close_record(self):
        if self.record is not None:
            os.close(self.record)
            self.record = None


class HandshakeFailed(Exception):
    pass


class TlsChannel:
    """TLS over a connection whose handshake went in PRELOGIN packets; afterwards the records
    go on the socket as they are, with TDS packets inside."""

    def __init__(self, raw, context):
        self.raw = raw
        self.incoming, self.outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)

    def handshake(self, packet_size):
        """Raises HandshakeFailed with TLS's reason (the client refused the certificate, or
        sent something else than a handshake)."""
        while True:
            try:
                self.tls.do_handshake()
                self._send_handshake(packet_size)
                return
            except ssl.SSLWantReadError:
                self._send_handshake(packet_size)
                kind, _, payload = tds.read_packet(self.raw)
                if kind != tds.PRELOGIN:
                    raise HandshakeFailed(f"a packet of type {kind:#04x} during the handshake")
                self.incoming.write(payload)
            except ssl.SSLError as failure:
                self._send_handshake(packet_size)  # the alert, if any
                raise HandshakeFailed(failure.reason or str(failure)) from failure

    def _send_handshake(self, packet_size):
        data = self.outgoing.read()
        if data:
            self.raw.sendall(tds.packets(data, packet_size, kind=tds.PRELOGIN))

    def recv(self, count):
        while True:
            try:
                return self.tls.read(count)
            except ssl.SSLWantReadError:
                data = self.raw.recv(65536)
                if not data:
                    return b""
                self.incoming.write(data)
            except (ssl.SSLZeroReturnError, ssl.SSLEOFError):
                return b""

    def sendall(self, data):
        view = memoryview(data)
        while view:
            written = self.tls.write(view)
            view = view[written:]
            self.raw.sendall(self.outgoing.read())

    def shutdown(self, how):
        self.raw.shutdown(how)

    def fileno(self):
        return self.raw.fileno()

    def pending(self):
        return self.tls.pending() + self.incoming.pending

    def idle(self):
        """True when nothing received waits unread: the login-only encryption may end."""
        return self.pending() == 0
