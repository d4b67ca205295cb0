"""TDS 7.4 wire format: packets, the login records and the server's tokens."""

import datetime
import decimal
import re
import struct
import uuid

# Packet types
SQL_BATCH = 0x01
RPC = 0x03
REPLY = 0x04
ATTENTION = 0x06
TRANSACTION_MANAGER = 0x0E
LOGIN7 = 0x10
PRELOGIN = 0x12

STATUS_EOM = 0x01
STATUS_IGNORE = 0x02  # with EOM: the client gives up the request it was sending

# DONE status bits and the command codes SQL Server puts beside them
DONE_FINAL = 0x0000
DONE_MORE = 0x0001
DONE_ERROR = 0x0002
DONE_COUNT = 0x0010
DONE_ATTN = 0x0020
DONE_SRVERROR = 0x0100
CMD_SELECT = 0x00C1
CMD_EXECUTE = 0x00E0

SERVER_NAME = "TOLVANE-TEST"
# Latin1 code page 1252, case-insensitive, accent-sensitive: SQL_Latin1_General_CP1_CI_AS
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
COLLATION_NAME = "SQL_Latin1_General_CP1_CI_AS"
TDS74 = 0x74000004
SERVER_VERSION = (16, 0, 1000)


class ConnectionClosed(Exception):
    pass


class ProtocolViolation(Exception):
    """The client broke the message framing (a packet of another type inside a message, such as
    an attention before the request's last packet): SQL Server ends such a connection."""


def read_exact(sock, count):
    data = bytearray()
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionClosed()
        data += chunk
    return bytes(data)


def read_packet(sock):
    """One packet: (type, status, payload)."""
    kind, status, length = struct.unpack(">BBH", read_exact(sock, 4))
    if length < 8:
        raise ConnectionClosed()  # not TDS: a server drops such a client
    read_exact(sock, 4)  # spid, packet id, window
    return kind, status, read_exact(sock, length - 8)


def read_message(sock, after_first_packet=None):
    """One client message: (packet type, payload of all its packets); the type is None for a
    request the client gave up (its last packet has the ignore bit). Every packet of a message
    has the type of its first: a client must finish sending a request before an attention.
    after_first_packet() is called once the first packet of a longer message is read."""
    kind, status, payload = read_packet(sock)
    payload = bytearray(payload)
    if not status & STATUS_EOM and after_first_packet:
        after_first_packet()
    while not status & STATUS_EOM:
        more, status, piece = read_packet(sock)
        if more != kind:
            raise ProtocolViolation(f"a packet of type {more:#04x} inside a message of type "
                                    f"{kind:#04x}")
        payload += piece
    if status & STATUS_IGNORE:
        return None, b""
    return kind, bytes(payload)


def packets(payload, packet_size, final=True, spid=0, kind=REPLY):
    """Splits a reply into packets; the last one ends the message only when final."""
    room = packet_size - 8
    chunks = [payload[i:i + room] for i in range(0, len(payload), room)] or [b""]
    out = bytearray()
    for number, chunk in enumerate(chunks, 1):
        status = STATUS_EOM if final and number == len(chunks) else 0
        out += struct.pack(">BBHHBB", kind, status, len(chunk) + 8, spid, number % 256, 0)
        out += chunk
    return bytes(out)


def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    data = ucs2(text)  # lengths count UTF-16 code units, not characters
    return struct.pack("<B", len(data) // 2) + data


def us_varchar(text):
    data = ucs2(text)
    return struct.pack("<H", len(data) // 2) + data


# ---- client records ---------------------------------------------------------

# PRELOGIN option tokens and the ENCRYPTION option's values
PL_VERSION, PL_ENCRYPTION, PL_INSTOPT, PL_THREADID, PL_MARS, PL_TERMINATOR = 0, 1, 2, 3, 4, 0xFF
ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP, ENCRYPT_REQ = 0, 1, 2, 3


def parse_prelogin(payload):
    """A client's PRELOGIN options: {token: data}. Raises ValueError when malformed."""
    options, position = {}, 0
    while True:
        if position >= len(payload):
            raise ValueError("PRELOGIN without its terminator")
        token = payload[position]
        if token == PL_TERMINATOR:
            return options
        if position + 5 > len(payload):
            raise ValueError("PRELOGIN option cut short")
        offset, length = struct.unpack_from(">HH", payload, position + 1)
        if offset + length > len(payload):
            raise ValueError("PRELOGIN option beyond the record")
        options[token] = payload[offset:offset + length]
        position += 5


def prelogin_reply(encryption=ENCRYPT_NOT_SUP, instance_mismatch=False):
    # VERSION, ENCRYPTION, INSTOPT (1: the client asked for another instance), THREADID
    # (empty), MARS (off)
    options = [
        (0x00, struct.pack(">BBHH", SERVER_VERSION[0], SERVER_VERSION[1], SERVER_VERSION[2], 0)),
        (0x01, bytes([encryption])),
        (0x02, b"\x01" if instance_mismatch else b"\x00"),
        (0x03, b""),
        (0x04, b"\x00"),
    ]
    offset = len(options) * 5 + 1
    head, body = bytearray(), bytearray()
    for token, data in options:
        head += struct.pack(">BHH", token, offset + len(body), len(data))
        body += data
    return bytes(head) + b"\xff" + bytes(body)


def _unscramble(data):
    return bytes(((b ^ 0xA5) << 4 & 0xF0) | ((b ^ 0xA5) >> 4) for b in data)


def parse_login7(payload):
    """The fields of a LOGIN7 record that a server acts on."""
    packet_size = struct.unpack_from("<I", payload, 8)[0]

    def field(index, scrambled=False):
        offset, length = struct.unpack_from("<HH", payload, 36 + 4 * index)
        raw = payload[offset:offset + 2 * length]
        return (_unscramble(raw) if scrambled else raw).decode("utf-16-le")

    return {
        "packet_size": packet_size or 4096,
        "host": field(0),
        "user": field(1),
        "password": field(2, scrambled=True),
        "app": field(3),
        "database": field(8),
    }


def parse_sql_batch(payload):
    """The text of a SQL batch, after its ALL_HEADERS block."""
    if len(payload) >= 4:
        total = struct.unpack_from("<I", payload)[0]
        if 4 <= total <= len(payload) and total % 2 == 0:
            payload = payload[total:]
    return payload.decode("utf-16-le", errors="replace")


# ---- server tokens ----------------------------------------------------------

def done(status=DONE_FINAL, command=0, count=0, token=0xFD):
    return struct.pack("<BHHQ", token, status, command, count)


def with_more(answer):
    """An answer with DONE_MORE set on the DONE, DONEPROC or DONEINPROC that closes it."""
    token = len(answer) - 13
    if token < 0 or answer[token] not in (0xFD, 0xFE, 0xFF):
        raise ValueError("an answer ends with a DONE, DONEPROC or DONEINPROC token")
    status = struct.unpack_from("<H", answer, token + 1)[0] | DONE_MORE
    return answer[:token + 1] + struct.pack("<H", status) + answer[token + 3:]


def done_in_proc(count):
    return done(DONE_MORE | DONE_COUNT, CMD_SELECT, count, token=0xFF)


def done_proc(status=DONE_FINAL):
    return done(status, CMD_EXECUTE, 0, token=0xFE)


def return_status(value=0):
    return struct.pack("<Bi", 0x79, value)


def message(number, state, severity, text, procedure="", line=1, info=False):
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text)
            + b_varchar(SERVER_NAME) + b_varchar(procedure) + struct.pack("<i", line))
    return struct.pack("<BH", 0xAB if info else 0xAA, len(body)) + body


def envchange(kind, new, old):
    body = struct.pack("<B", kind)
    if isinstance(new, bytes):
        body += struct.pack("<B", len(new)) + new + struct.pack("<B", len(old)) + old
    else:
        body += b_varchar(new) + b_varchar(old)
    return struct.pack("<BH", 0xE3, len(body)) + body


def login_ack():
    body = (struct.pack("<B", 1) + struct.pack(">I", TDS74) + b_varchar("Microsoft SQL Server")
            + struct.pack(">BBH", *SERVER_VERSION))
    return struct.pack("<BH", 0xAD, len(body)) + body


def login_reply(database, packet_size):
    return b"".join([
        envchange(1, database, "master"),
        message(5701, 2, 0, f"Changed database context to '{database}'.", info=True),
        envchange(7, COLLATION, b""),
        envchange(2, "us_english", ""),
        message(5703, 1, 0, "Changed language setting to us_english.", info=True),
        login_ack(),
        envchange(4, str(packet_size), "4096"),
        done(),
    ])


# ---- result sets ------------------------------------------------------------

# Wire types
INTN, BITN, FLTN, MONEYN, DATETIMN, DATEN = 0x26, 0x68, 0x6D, 0x6E, 0x6F, 0x28
DECIMALN, NUMERICN, GUID = 0x6A, 0x6C, 0x24
BIGVARCHR, BIGCHAR, NVARCHAR, NCHAR, BIGVARBIN = 0xA7, 0xAF, 0xE7, 0xEF, 0xA5
# TDS 7.3 date and time types with a fractional-second scale, XML and CLR types (UDT)
TIMEN, DATETIME2N, DATETIMEOFFSETN = 0x29, 0x2A, 0x2B
XML, UDT = 0xF1, 0xF0
SCALED_TYPES = (TIMEN, DATETIME2N, DATETIMEOFFSETN)

CHARACTER_TYPES = (BIGVARCHR, BIGCHAR, NVARCHAR, NCHAR)
SIZED_TYPES = CHARACTER_TYPES + (BIGVARBIN,)
PLP_LENGTH = 0xFFFF


class Column:
    """A result column as it goes on the wire: wire type, length (bytes), precision, scale;
    user_type: the alias or CLR type's id in sys.types (COLMETADATA's UserType); udt: (database,
    schema, type name, assembly-qualified name) of a CLR type."""

    def __init__(self, name, wire, length=0, precision=0, scale=0, nullable=True, user_type=0,
                 udt=None):
        self.name, self.wire, self.length = name, wire, length
        self.precision, self.scale, self.nullable = precision, scale, nullable
        self.user_type, self.udt = user_type, udt

    def type_info(self):
        if self.wire in SCALED_TYPES:
            # no length: the scale decides it
            return struct.pack("<BB", self.wire, self.scale)
        if self.wire == XML:
            return struct.pack("<BB", self.wire, 0)  # SCHEMA_PRESENT 0: untyped XML
        if self.wire == UDT:
            database, schema, type_name, assembly = self.udt
            return (struct.pack("<BH", self.wire, self.length) + b_varchar(database)
                    + b_varchar(schema) + b_varchar(type_name) + us_varchar(assembly))
        if self.wire in SIZED_TYPES:
            info = struct.pack("<BH", self.wire, self.length)
            return info + COLLATION if self.wire in CHARACTER_TYPES else info
        if self.wire in (DECIMALN, NUMERICN):
            return struct.pack("<BBBB", self.wire, self.length, self.precision, self.scale)
        if self.wire == DATEN:
            return struct.pack("<B", self.wire)
        return struct.pack("<BB", self.wire, self.length)

    def encode(self, value):
        """A value for a ROW token; None is NULL."""
        plp = self.wire in SIZED_TYPES and self.length == PLP_LENGTH
        if value is None:
            if plp:
                return b"\xff" * 8
            return b"\xff\xff" if self.wire in SIZED_TYPES else b"\x00"
        if self.wire == INTN:
            code = {1: "<B", 2: "<h", 4: "<i", 8: "<q"}[self.length]
            return struct.pack("<B", self.length) + struct.pack(code, value)
        if self.wire == BITN:
            return struct.pack("<BB", 1, 1 if value else 0)
        if self.wire in (DECIMALN, NUMERICN, MONEYN, FLTN, DATETIMN, DATEN):
            return self.encode_number_or_date(value)
        if self.wire in SCALED_TYPES:
            return self.encode_scaled(value)
        if self.wire == GUID:
            return struct.pack("<B", 16) + uuid.UUID(str(value)).bytes_le
        if self.wire in (NVARCHAR, NCHAR):
            data = ucs2(value if isinstance(value, str) else str(value))
        elif self.wire in (BIGVARCHR, BIGCHAR):
            data = value.encode("cp1252", errors="replace")
        elif self.wire == BIGVARBIN:
            data = bytes(value)
        else:
            raise ValueError(f"no row encoding for wire type {self.wire:#x}")
        if plp:
            chunk = struct.pack("<I", len(data)) + data if data else b""
            return struct.pack("<Q", len(data)) + chunk + b"\x00\x00\x00\x00"
        return struct.pack("<H", len(data)) + data

    def encode_number_or_date(self, value):
        """Decimals and money from a number or its text, exactly; float from a number;
        datetime and date from a datetime.date."""
        if self.wire in (DECIMALN, NUMERICN):
            scaled = exact_units(value, self.scale)
            return (struct.pack("<BB", self.length, 1 if scaled >= 0 else 0)
                    + abs(scaled).to_bytes(self.length - 1, "little"))
        if self.wire == MONEYN:
            units = exact_units(value, 4)
            if self.length == 4:
                return struct.pack("<Bi", 4, units)
            return struct.pack("<BiI", 8, units >> 32, units & 0xFFFFFFFF)  # high half first
        if self.wire == FLTN:
            return struct.pack("<B", self.length) + struct.pack("<d" if self.length == 8 else "<f", value)
        if self.wire == DATEN:
            days = (value - datetime.date(1, 1, 1)).days
            return struct.pack("<B", 3) + days.to_bytes(3, "little")
        moment = value if isinstance(value, datetime.datetime) else \
            datetime.datetime(value.year, value.month, value.day)
        since = moment - datetime.datetime(1900, 1, 1)
        ticks = round((since.seconds + since.microseconds / 1e6) * 300)
        return struct.pack("<Bii", 8, since.days, ticks)

    def encode_scaled(self, value):
        """time, datetime2 and datetimeoffset from an ISO text or a datetime object: the time
        in units of 10^-scale seconds, then for the others days since 0001-01-01, then for
        datetimeoffset its offset in minutes, the date and time before it being in UTC."""
        day, seconds, offset = moment_parts(value)
        per_second = 10 ** self.scale
        per_day = 86400 * per_second
        units = int((seconds * per_second).to_integral_value(decimal.ROUND_HALF_UP))
        size = 3 if self.scale <= 2 else 4 if self.scale <= 4 else 5
        if self.wire == TIMEN:
            return struct.pack("<B", size) + (units % per_day).to_bytes(size, "little")
        # a time that rounds up to midnight is the next day's
        total = (day - datetime.date(1, 1, 1)).days * per_day + units - offset * 60 * per_second
        days, units = divmod(total, per_day)
        data = units.to_bytes(size, "little") + days.to_bytes(3, "little")
        if self.wire == DATETIMEOFFSETN:
            return struct.pack("<B", size + 5) + data + struct.pack("<h", offset)
        return struct.pack("<B", size + 3) + data


def exact_units(value, scale):
    """A decimal or money value, from a number or its text, in units of 10^-scale, rounded
    half away from zero as SQL Server converts; no float on the way, whatever its digits."""
    with decimal.localcontext() as context:
        context.prec = 80  # above decimal(38)'s digits, so that nothing is rounded but the scale
        return int(decimal.Decimal(str(value)).scaleb(scale).to_integral_value(decimal.ROUND_HALF_UP))


MOMENT = re.compile(r"\s*(?:(\d{4})-(\d\d)-(\d\d))?[ T]?(?:(\d\d?):(\d\d)(?::(\d\d)(?:\.(\d{0,7}))?)?)?"
                    r"\s*(?:([+-])(\d\d):(\d\d)|Z)?\s*")


def moment_parts(value):
    """(date, seconds since midnight as a Decimal, offset in minutes) of an ISO text
    ('2024-02-29 13:45:30.1234567 +05:30', a date or a time alone) or a datetime.date, .time
    or .datetime. A time alone is on 1900-01-01, as SQL Server converts it."""
    if isinstance(value, str):
        match = MOMENT.fullmatch(value)
        if not match or not (match.group(1) or match.group(4)):
            raise ValueError(f"not a date or time: {value!r}")
        year, month, mday, hour, minute, second, fraction, sign, off_h, off_m = match.groups()
        day = datetime.date(int(year), int(month), int(mday)) if year else datetime.date(1900, 1, 1)
        seconds = decimal.Decimal(int(hour or 0) * 3600 + int(minute or 0) * 60 + int(second or 0))
        if fraction:
            seconds += decimal.Decimal(f"0.{fraction}")
        offset = (int(off_h) * 60 + int(off_m)) * (-1 if sign == "-" else 1) if sign else 0
        return day, seconds, offset
    if isinstance(value, datetime.datetime):
        day, clock = value.date(), value.timetz()
    elif isinstance(value, datetime.time):
        day, clock = datetime.date(1900, 1, 1), value
    else:
        day, clock = value, datetime.time()
    seconds = (decimal.Decimal(clock.hour * 3600 + clock.minute * 60 + clock.second)
               + decimal.Decimal(clock.microsecond).scaleb(-6))
    shift = clock.utcoffset()
    return day, seconds, int(shift.total_seconds() // 60) if shift else 0


def col_metadata(columns):
    out = bytearray(struct.pack("<BH", 0x81, len(columns)))
    for column in columns:
        out += struct.pack("<IH", column.user_type, 0x0001 if column.nullable else 0)
        out += column.type_info()
        out += b_varchar(column.name)
    return bytes(out)


class RowSet(list):
    """The rows of a result that is sent whole many times, joined once: sending it then reads
    one bytes object, not every row (which, after a fork, would copy their memory)."""

    def __init__(self, rows):
        super().__init__(rows)
        self.data = b"".join(self)


def row(columns, values):
    return b"\xd1" + b"".join(column.encode(value) for column, value in zip(columns, values))
