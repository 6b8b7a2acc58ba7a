"""Writing a guest program for Wyndrell in Python 3.

Wyndrell starts a guest with three arguments: the program's path, the marker
"W" and the number of a socket descriptor, the guest's end of its channel to
the shell. Over it the shell sends the arguments (and, for a guest window,
the window's record); the guest makes requests, each answered by a status
(0 success, 1 failure, 2 a request the shell does not know) and a result
value; at the end the guest sends its result text. docs/guest-protocol.md
describes every frame and request.

    import wyndrell_guest as wg
    guest = wg.start()
    guest.conclude("Hello from a guest")
    guest.finish("42")

A request's slots are given as Number(n), Real(x), Text(s), Bytes(b),
Buffer(size), Handle(h), NumberOut(), RealOut() or None (an empty slot). The
reply's `outputs` holds, slot by slot, what the shell filled in: the bytes
of a buffer, the number or the real, or None where nothing was.
"""

import os
import socket
import struct
import sys
from collections import namedtuple

PROTOCOL_VERSION = 1002
SLOTS = 8
ARGS_MAX = 16
RESULT_MAX = 511
BODY_MAX = (1 << 20) + 4096

OK, FAILED, UNKNOWN = 0, 1, 2

FRAME_START, FRAME_REQUEST, FRAME_REPLY, FRAME_RESULT, FRAME_STAY = 1, 2, 3, 4, 5
(SLOT_EMPTY, SLOT_NUMBER, SLOT_REAL, SLOT_TEXT, SLOT_BYTES, SLOT_BUFFER,
 SLOT_HANDLE, SLOT_NUMBER_OUT, SLOT_REAL_OUT) = range(9)

# Request codes.
WRITE_TEXT, DRAW_BOX, ARGUMENT, COMMAND, USER_TURN, END_TURN = range(94, 100)
(CHILD, CHILD_COUNT, ATTRIBUTE_EXISTS, VALUE, ADD_VALUE, VALUE_COUNT,
 SHOW_PICTURE, SHOW_TEXT, WHY, SHOW_INFORMATION, HAS_INFORMATION, QUESTION,
 STOP_INFERENCE, CONCLUDE, OPEN_WINDOW, CLOSE_WINDOW, CHOICE_COUNT, CHOICE,
 SUBJECT, NEW_OBJECT, DELETE_OBJECT, TRUTH_VALUE, WHOLE_NUMBER, REAL_NUMBER,
 SAME_NAMES, TRUTH_TEXT, NUMBER_TEXT, REAL_TEXT, HEX_TEXT,
 VERSION) = range(100, 130)
(FOPEN, FPRINTF, FCLOSE, FEOF, FFLUSH, FGETC, FGETS, FPUTC, FPUTS, FREAD,
 FSCANF, FSEEK, FTELL, FWRITE, REMOVE, UNGETC) = range(130, 146)
(DIRECTORY_COUNT, DIRECTORY, ATTRIBUTE_COUNT, ATTRIBUTE, REMOVE_VALUE,
 PROPERTY, PARENT_COUNT, PARENT, SETTING, KEEP_GOING, SPRINTF) = range(146, 157)
READ_MEMORY, WRITE_MEMORY, RULE_COUNT, RULE = 160, 161, 162, 163


class ChannelError(Exception):
    """The shell is gone, or sent what it should not: the guest should end."""


class _Slot:
    __slots__ = ("tag", "value")

    def __init__(self, tag, value=None):
        self.tag = tag
        self.value = value


def Number(n):
    return _Slot(SLOT_NUMBER, int(n))


def Real(x):
    return _Slot(SLOT_REAL, float(x))


def Text(s):
    data = s.encode("latin-1") if isinstance(s, str) else bytes(s)
    if b"\0" in data:
        raise ValueError("a text holds no NUL")
    return _Slot(SLOT_TEXT, data)


def Bytes(b):
    return _Slot(SLOT_BYTES, bytes(b))


def Buffer(size):
    return _Slot(SLOT_BUFFER, int(size))


def Handle(h):
    return _Slot(SLOT_HANDLE, int(h))


def NumberOut():
    return _Slot(SLOT_NUMBER_OUT)


def RealOut():
    return _Slot(SLOT_REAL_OUT)


Reply = namedtuple("Reply", "status result outputs")
Window = namedtuple("Window", "handle owner event pending")


def text_of(data):
    """A buffer's bytes as the text the shell put there (code page 437 is
    read byte for byte)."""
    if data is None:
        return None
    return data.split(b"\0", 1)[0].decode("latin-1")


class _Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n > len(self.data) - self.at:
            raise ChannelError("a frame ends too soon")
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def real(self):
        return struct.unpack("<d", self.take(8))[0]

    def bytes(self):
        return self.take(self.u32())

    def done(self):
        if self.at != len(self.data):
            raise ChannelError("a frame is longer than its contents")


def _frame(kind, body):
    return struct.pack("<IHH", len(body), kind, 0) + body


def _slot_bytes(slot):
    if slot is None:
        return bytes([SLOT_EMPTY])
    tag, value = slot.tag, slot.value
    if tag == SLOT_NUMBER:
        return struct.pack("<Bi", tag, value)
    if tag == SLOT_REAL:
        return struct.pack("<Bd", tag, value)
    if tag in (SLOT_TEXT, SLOT_BYTES):
        return struct.pack("<BI", tag, len(value)) + value
    if tag in (SLOT_BUFFER, SLOT_HANDLE):
        return struct.pack("<BI", tag, value)
    return bytes([tag])


class Guest:
    """The channel of one run, made by start()."""

    def __init__(self, sock, arguments, window):
        self._sock = sock
        self.arguments = arguments
        self.window = window

    # The frames.
    def _read_exactly(self, n):
        data = b""
        while len(data) < n:
            part = self._sock.recv(n - len(data))
            if not part:
                raise ChannelError("the shell closed the channel")
            data += part
        return data

    def _read_frame(self, kind):
        length, got, reserved = struct.unpack("<IHH", self._read_exactly(8))
        if got != kind or reserved or length > BODY_MAX:
            raise ChannelError("an unexpected frame")
        return self._read_exactly(length)

    def request(self, code, *slots):
        """Makes a request; gives its Reply."""
        if len(slots) > SLOTS:
            raise ValueError("at most eight slots")
        padded = list(slots) + [None] * (SLOTS - len(slots))
        body = struct.pack("<H", code) + b"".join(_slot_bytes(s) for s in padded)
        try:
            self._sock.sendall(_frame(FRAME_REQUEST, body))
        except OSError as error:
            raise ChannelError(str(error))
        r = _Reader(self._read_frame(FRAME_REPLY))
        status, result = r.u16(), r.i32()
        outputs = []
        for slot in padded:
            tag = r.take(1)[0]
            if tag == SLOT_EMPTY:
                outputs.append(None)
                continue
            if slot is None or tag != slot.tag:
                raise ChannelError("a reply fills a slot that asked for nothing")
            if tag == SLOT_BUFFER:
                data = r.bytes()
                if len(data) > slot.value:
                    raise ChannelError("a reply overfills a buffer")
                outputs.append(data)
            elif tag == SLOT_NUMBER_OUT:
                outputs.append(r.i32())
            elif tag == SLOT_REAL_OUT:
                outputs.append(r.real())
            else:
                raise ChannelError("an unknown slot in a reply")
        r.done()
        return Reply(status, result, outputs)

    def _send_result(self, result, kind):
        if result is None:
            result = ""
        data = result.encode("latin-1") if isinstance(result, str) else bytes(result)
        if len(data) > RESULT_MAX or b"\0" in data:
            raise ValueError("a result is at most 511 characters, without NUL")
        try:
            self._sock.sendall(_frame(kind, struct.pack("<I", len(data)) + data))
        except OSError as error:
            raise ChannelError(str(error))

    def finish(self, result=""):
        """Sends the result text and closes the channel."""
        try:
            self._send_result(result, FRAME_RESULT)
        finally:
            self._sock.close()

    def _read_start(self):
        r = _Reader(self._read_frame(FRAME_START))
        r.i32()
        count = r.u32()
        if count > ARGS_MAX:
            raise ChannelError("too many arguments")
        arguments = [r.bytes().decode("latin-1") for _ in range(count)]
        handle = r.u32()
        owner = r.bytes().decode("latin-1")
        event = struct.unpack("<7h", r.take(14))
        pending = r.u16() == 1
        r.done()
        self.arguments = arguments
        self.window = Window(handle, owner, event, pending)

    def fileno(self):
        """The channel's descriptor, for tests that speak the frames
        themselves."""
        return self._sock.fileno()

    # Shorthands for frequent requests.
    def write_text(self, row, column, attribute, text):
        return self.request(WRITE_TEXT, Number(row), Number(column), Number(attribute),
                            Text(text)).status

    def conclude(self, text):
        return self.request(CONCLUDE, Text(text)).status

    def value(self, attribute, n=1, size=512):
        """The n-th value: (status, text, relation, certainty)."""
        reply = self.request(VALUE, Text(attribute), Buffer(size), Number(size), RealOut(),
                             Number(n), Number(0))
        return reply.status, text_of(reply.outputs[1]), reply.result, reply.outputs[3]

    def add_value(self, attribute, value, relation=6, certainty=1.0):
        return self.request(ADD_VALUE, Text(attribute), Text(value), Number(relation),
                            Real(certainty)).status

    def open_window(self, top, left, bottom, right, title, memory_size=0):
        """(status, handle)."""
        reply = self.request(OPEN_WINDOW, None, Number(top), Number(left), Number(bottom),
                             Number(right), Text(title), Number(memory_size))
        return reply.status, reply.result & 0xFFFFFFFF

    def close_window(self, window):
        return self.request(CLOSE_WINDOW, Handle(window)).status

    def read_memory(self, window, offset, size):
        """(status, bytes)."""
        reply = self.request(READ_MEMORY, Handle(window), Number(offset), Buffer(size))
        return reply.status, reply.outputs[2]

    def write_memory(self, window, offset, data):
        return self.request(WRITE_MEMORY, Handle(window), Number(offset), Bytes(data)).status


def _channel(argv):
    argv = sys.argv if argv is None else argv
    if len(argv) < 3 or argv[1] != "W" or not argv[2].isdigit():
        raise ChannelError("not started by Wyndrell (path W descriptor)")
    return Guest(socket.socket(fileno=int(argv[2])), [], None)


def start(argv=None):
    """Reads the start frame of the run; raises ChannelError when the
    program was not started by the shell."""
    guest = _channel(argv)
    guest._read_start()
    return guest


def serve(call, argv=None):
    """Stays running and serves calls one after another on the same channel,
    so that a call costs a round trip instead of a process. For each call,
    call(guest) reads guest.arguments, makes its requests and gives the
    result text. Returns once Wyndrell ends the guest (it closes the channel
    when the knowledge base is closed or it ends); raises ChannelError when
    the program was not started by the shell. A nested call of the same
    program (from a request of this one) runs in a process of its own."""
    guest = _channel(argv)
    guest._read_start()
    while True:
        guest._send_result(call(guest), FRAME_STAY)
        try:
            guest._read_start()
        except ChannelError:
            guest._sock.close()
            return
