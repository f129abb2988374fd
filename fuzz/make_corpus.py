#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/NAME/.

Every seed is made here from the record layouts, small and made up; the
inputs that the fuzzing runs found are kept beside them as found-*.
Run again after changing a layout: fuzz/make_corpus.py
"""
import os
import json
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def part(data: bytes) -> bytes:
    """One part of a harness input: a 16-bit length and the bytes."""
    return struct.pack("<H", len(data)) + data


def write(name: str, seed: str, data: bytes) -> None:
    directory = os.path.join(ROOT, name)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, seed), "wb") as f:
        f.write(data)


def update_message(minor: int, body: bytes, length=None) -> bytes:
    if length is None:
        length = len(body) + 98
    net = struct.pack("<HHHHHHHIIH", 0, 0, 1, 1, 22, minor, 0, 1700000000, length, 42)
    header = b"\xff\x00\xff\xff" + b"KELP" + net + b"\x00" + b"NC" + bytes(30) + bytes(31) + b"\x00\xff"
    assert len(header) == 98
    return header + body


def receiver() -> None:
    write("receiver", "bbslist", update_message(1, b"Node list of the network\r\n" * 4))
    write("receiver", "subs-cut-short", update_message(3, b"SUBS\r\n" * 3, length=400))
    write("receiver", "unknown-minor", update_message(4, b"?"))
    write("receiver", "length-too-big", update_message(2, b"x", length=30099))
    write("receiver", "header-only", update_message(5, b""))


def subs_list() -> None:
    def line(subtype: bytes, host: int, flags: bytes, description: bytes, category: int) -> bytes:
        return b"%-7s %5d %-5s %s~%d" % (subtype, host, flags, description, category)

    answers = (line(b"GENCHAT", 2, b"R", b"General Chat", 0) + b"\r\n"
               + line(b"SYSOPS", 2, b"RN", b"Sysops only", 4)
               + line(b"1001", 7, b"", b"Numbered sub", 0))
    current = (b" Subs of the network\r\n\r\n" + line(b"GENCHAT", 2, b"R", b"Old text", 0)
               + b"\r\nQUIET 9 R Silent host\r\n")
    write("subs_list", "round", b"\x00" + part(answers) + current)
    write("subs_list", "drop-silent", b"\x01" + part(answers) + current)
    write("subs_list", "junk", b"\x00" + part(b"junk\nTOOLONGSUB 3 R x~1\n   lead\x1a") + b"; header\n")
    write("subs_list", "twice", b"\x00" + part(answers + b"\r\n" + line(b"GENCHAT", 2, b"", b"Again", 1)
                                                + b"\r\nNOTILDE   65534 AGNRT no category\n"))


def string_file() -> None:
    texts = [b"Welcome to \x031KEL\x030", b"%s has %d nodes", b"", b"Yes", b"No"]
    record = 24
    plain = b"\x00\x00" + bytes([record]) + b"".join(t.ljust(record, b"\0") for t in texts)
    write("string_file", "plain", plain)
    key = 0x5A
    scrambled = b"\x00\xff\xff\x00" + bytes([record, key, 0])
    scrambled += b"".join(bytes(c ^ key for c in t.ljust(record, b"\0")) for t in texts)
    write("string_file", "scrambled", scrambled)
    write("string_file", "negative-length", b"\x00\x00\x90" + b"x" * 40)
    write("string_file", "cut-header", b"\x00\xff\xff")


def text_format() -> None:
    def number(value: int) -> bytes:
        return b"\x00" + struct.pack("<q", value)

    def text(value: bytes) -> bytes:
        return b"\x01" + part(value)

    write("text_format", "plain-args", bytes([255, 2]) + text(b"NETONE") + number(37) +
          b"%s has %d nodes")
    write("text_format", "flags", bytes([200, 4]) + text(b"abc") + number(-42) + number(255) +
          number(65) + b"[%-10s|%+05d|%#x|%c]")
    write("text_format", "stars", bytes([100, 4]) + number(8) + number(-3) + number(5) +
          text(b"truncated text") + b"%*d|%.*s")
    write("text_format", "hostile", bytes([60, 1]) + number(1) + b"%n%q%s%d%%%-*.*lld%")
    write("text_format", "lengths", bytes([120, 3]) + number(-1) + number(300) + number(2**40) +
          b"%hhu %hx %llo")


def terminal() -> None:
    tables = bytes([0x07, 0x0B, 0x0E, 0x05, 0x1F, 0x02, 0x0C, 0x09, 0x06, 0x03,
                    0x07, 0x0F, 0x0F, 0x0F, 0x70, 0x0F, 0x8F, 0x07, 0x07, 0x07])
    write("terminal", "colour-codes", bytes([0x00]) + tables +
          b"\x031Menu\x030 \x036refused\x030\r\nQ\x03\x03x\x039y\x037")
    write("terminal", "controls-paused", bytes([0x01]) + tables +
          b"line\n" * 30 + b"\b\b\tab\r\x0cafter clear\x07\x00end\x03")
    write("terminal", "centered-mono", bytes([0x06 | 0x20]) + tables +
          b"\x032Centred title\x030 in black and white")
    write("terminal", "moved", bytes([0x10 | 0x40]) + tables + struct.pack("<hh", 90, -3) +
          b"x" * 200)


def screens() -> None:
    menus = (b"`0\r\n\x031  Main menu\x030\r\n[N] NC menu\r\n[Q] Quit\r\n"
             b"`1\r\nNC menu\r\n" + b"line of the menu\r\n" * 30 +
             b"`12 trailing text\r\nsection twelve\x1aafter the end")
    write("screens", "menus", bytes([0, 0]) + menus)
    write("screens", "keys", bytes([3]) + b" \x0fx" + bytes([1]) + menus)
    write("screens", "extended-key", bytes([2, 0, 0x48, 12]) + b"`12\r\n" + b"x" * 300 + b"\r\n")
    write("screens", "unmarked", bytes([0, 40]) + b"no sections at all\r\n`\r\n`99999\n")


def settings() -> None:
    write("settings", "empty", b"")
    old = bytearray(1024)
    struct.pack_into("<HHH", old, 872, 1, 0, 1)
    old[0:5] = b"carry"
    old[900] = 0x55
    write("settings", "older-layout", bytes(old))
    current = bytearray(1102)
    struct.pack_into("<H", current, 872, 0x0008 | 0x0010 | 0x0100)
    current[1022:1042] = bytes(range(1, 21))
    struct.pack_into("<H", current, 1082, 53)
    write("settings", "current", bytes(current))
    struct.pack_into("<H", current, 1082, 52)
    write("settings", "stamp-52-longer", bytes(current) + b"tail")
    write("settings", "short-with-stamp", bytes(current[:1090]))


def node(number: int, phone: bytes, name: bytes, flags: int, group: int = 3) -> bytes:
    return struct.pack("<H13s40sB2sH8s", number, phone, name, group, b"", flags, b"")


def network_record(kind: int, name: bytes, directory: bytes, own: int) -> bytes:
    return struct.pack("<B16s69sH12s", kind, name, directory, own, b"")


def network() -> None:
    networks = (network_record(0, b"NETONE", b"net1\\", 5) +
                network_record(1, b"FIDOLIKE", b"net2\\", 5) +
                network_record(0, b"NETTWO", b"net1\\", 1))
    nodes = (node(1, b"555-123-4567", b"The Hub", 0x0200) +
             node(5, b"555-765-4321", b"Our Board", 0x0110) +
             node(7, b"666-000-0000", b"Far Away", 0x0010))
    index = struct.pack("<HHH", 1, 5, 7)
    write("network", "three-nodes", part(networks) + b"\x00" + part(index) + nodes)
    write("network", "no-index", part(networks) + b"\x01" + part(b"") + nodes)
    write("network", "index-past-list", part(networks[:100]) + b"\x00" +
          part(struct.pack("<HHHH", 9, 9, 9, 5)) + nodes[:68])


def startup() -> None:
    config = bytearray(5660)
    config[123:123 + 8] = b"gfiles\\\0"
    config[204:204 + 6] = b"data\\\0"
    struct.pack_into("<h", config, 5313, 700)
    status = bytearray(151)
    struct.pack_into("<HH", status, 100, 430, 38)
    networks = network_record(0, b"NETONE", b"net1\\", 5) * 2
    users = bytes(range(256)) * 6
    write("startup", "bbs", b"\x00" + part(bytes(config)) + part(bytes(status)) + part(networks) + users)
    old = bytearray(status)
    struct.pack_into("<HH", old, 100, 421, 38)
    struct.pack_into("<h", config, 5313, -3)
    write("startup", "old-software", b"\x00" + part(bytes(config)) + part(bytes(old)) +
          part(networks[:150]) + users[:10])
    long_dir = bytearray(config)
    long_dir[204:285] = b"d" * 81
    struct.pack_into("<h", long_dir, 5313, 1500)
    write("startup", "unterminated-dir", bytes([0x02 | 0x04]) + part(bytes(long_dir)) +
          part(b"") + part(b"") + users)


def menus() -> None:
    def session(flags: int, network: int, waiting: int, keys: bytes) -> bytes:
        return struct.pack("<HBB", flags, network, waiting) + keys

    up, down, left, right = b"\0\x48", b"\0\x50", b"\0\x4b", b"\0\x4d"
    write("menus", "tour", session(0x0024, 0, 0,
                                   b"G?PGNSQ" b"N?FSQ" b"S??PnSQ" b"R?VQ" b"O?Q" b"IPA+-" b"QNQY"))
    options = b"O" + b"Y" + right + b"N" + down + b"n" + up + up + b"Y" + left + b"\033"
    write("menus", "options-colours", session(0x0024, 0, 0,
                                              b"O" + options + b"C261yyy" b"7\r\r\rn" b"QQ" b"QY"))
    write("menus", "mono-colours", session(0x0018, 0, 1, b"OC5ynny1nyny0\r\r\r\rqQ\033y"))
    write("menus", "refusals-expert", session(0x0025, 1, 0, b"NGS+S+N\x0fI-\033N"))
    write("menus", "help-and-arrows", session(0x0024, 0, 1, b"\x0f " + up + b"G\x0f x" + down + b"Q"))
    write("menus", "keys-end-in-a-question", session(0x0024, 0, 0, b"SP"))
    write("menus", "keys-end-in-an-arrow", session(0x0024, 0, 0, b"OO\0"))


def config_json() -> None:
    settings = {"config": {"header": {"config_revision_number": 1}, "systempw": "X",
                           "gfilesdir": "gfiles", "datadir": "data", "userreclen": 1024},
                "version": 1}
    write("config_json", "wwiv5", json.dumps(settings, indent=4).encode())
    write("config_json", "keys-of-wrong-kinds",
          b'{"config":{"datadir":5,"gfilesdir":null,"userreclen":-3}}')
    write("config_json", "cut-short", b'{"config":{"datadir":"da')
    write("config_json", "deeply-nested", b"[" * 5000)
    write("config_json", "bad-utf8", b'{"config":{"datadir":"\xff\xfe"}}')
    write("config_json", "huge-number", b'{"config":{"userreclen":1e400, "datadir":"\\u0000x"}}')


def networks_json() -> None:
    networks = {"networks": [
        {"type": "wwivnet", "name": "WWIVnet", "dir": "nets/wwivnet", "sysnum": 5,
         "settings": {"auto_add": True}, "uuid": "6f1b7c52-0e7a-4c3e-9d6e-3f0b8a1c2d4e"},
        {"type": "fido", "name": "fsxNet", "dir": "/srv/bbs/nets/fsxnet/", "sysnum": 1,
         "fido": {"fido_address": "21:4/100"}},
        {"type": "internet", "name": "Internet", "dir": "nets\\inet\\", "sysnum": 0}]}
    write("networks_json", "wwiv5", json.dumps(networks, indent=2).encode())
    write("networks_json", "numbered-types",
          b'{"networks":[{"type":0,"name":"a","dir":"a","sysnum":1},'
          b'{"type":7,"name":"b","dir":"b","sysnum":0}]}')
    write("networks_json", "fields-too-long",
          b'{"networks":[{"name":"' + b"n" * 16 + b'","dir":"' + b"d" * 69 + b'","sysnum":1}]}')
    write("networks_json", "keys-of-wrong-kinds",
          b'{"networks":[{"type":[],"name":5,"dir":null,"sysnum":"1"}]}')
    write("networks_json", "sysnum-out-of-range",
          b'{"networks":[{"name":"a","dir":"a","sysnum":65536},{"name":"b","dir":"b","sysnum":-1e30}]}')
    write("networks_json", "cut-short", b'{"networks":[{"name":"WWIV')
    write("networks_json", "nul-in-name", b'{"networks":[{"name":"\\u0000x","dir":"a","sysnum":1}]}')


def kelstr_source() -> None:
    write("kelstr_source", "texts",
          b'# the texts\r\n\r\n1 "Yes"\r\n  2\t"\\c2No\\c0"\n32767 "last \\x41\\101"\n')
    write("kelstr_source", "screens",
          "# menus\n`0 Main\n\\fTitle \\c1\u2550\u2550\\c0\n\n\\# not a comment\r\n`1\nlast"
          .encode())
    write("kelstr_source", "faults",
          b'1 "a"\n1 "b"\n2 "\\q"\n3 "\\0"\n"no number"\n4 "\xe2\x82\xac"\n5 "\xe2\x95')
    write("kelstr_source", "wide", b"`0\n" + b"\\c1" + b"w" * 80 + b"\\c0\n" + b"x" * 81 + b"\n")


def network_check() -> None:
    bbslist = (b"~1700000000\r\n"
               b"@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
               b"@2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
               b"@3     *555-555-0003  #9600      \"Node Three\"\r\n")
    connect = b"@1 2=0.0 3=0.0\r\n@2 1=0.0\r\n@3 1=0.0\r\n"
    binkp = b"; where the nodes are called\n@1 hub.example.net:24554\n@2 two.example.net\n@3 three:24555\n"
    subs = b"Prairie subs list\n\nGENCHAT     1 R     General chat~1\nTECH        2       Technical talk~0\n"
    categ = b"1 General\n"
    every_file = 0x1F

    def files(flags: int, texts) -> bytes:
        return bytes([flags]) + b"".join(part(t) for t in texts[:4]) + texts[4]

    write("network_check", "clean", files(every_file, [bbslist, connect, binkp, subs, categ]))
    write("network_check", "faults", files(every_file, [
        bbslist + b"@2 *555-555-0099 \"Again\"\r\n@40000 \"Big\"\r\n@4 \"Open *555\r\n@5 [x] \"Five\" #",
        b"@1 2=0.0 3.0\n@2 1=0.0 207.0\n@3 1= =1 40000=1\n@9 1=0\n@3 1=0\n",
        b"@1 hub.example.net 6502\n@2 555-555-0002\n@3 &\n@03 x\n@2 two:port\n@4 a:1:2\n@\n",
        b"GENCHAT     1      R    General chat~1\nTECH 2 Technical talk\nLONGSUBTYPE 1 R Long\n"
        b"BIG 70000 R x\nNOHOST x y\n" + b"X" * 170 + b" 1 R y\nCAT 1 R c~9\n",
        b"0 none\nx\n"]))
    own_and_compiled = bytes([every_file | 0x20 | 0x40 | 0x80, 2, 0]) + part(struct.pack("<4H", 1, 2, 63, 2))
    no_nc = bbslist.replace(b"<&", b"< ")
    write("network_check", "own-node-compiled-list-on-disk",
          own_and_compiled + b"".join(part(t) for t in [no_nc, connect, binkp, subs]) + categ)
    write("network_check", "missing-files", files(0x04, [b"", b"", b"@1 hub\n", b"", b""]))
    write("network_check", "found-binkp-number-above-65535",
          files(0x04, [b"", b"", b"@99999 big.example.net\n@65535 top.example.net\n", b"", b""]))
    write("network_check", "blanks-and-line-ends",
          files(0x03 | 0x80, [b"\t @1 &\"Hub\"\r\n\v@2 \"Two\"\n@3", b"  @1 2=1.5\t3=2\r@2 1=0\n@3 1=0", b"", b"", b""]))


if __name__ == "__main__":
    receiver()
    subs_list()
    string_file()
    text_format()
    terminal()
    screens()
    settings()
    network()
    startup()
    menus()
    config_json()
    networks_json()
    kelstr_source()
    network_check()
