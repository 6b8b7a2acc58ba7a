#!/usr/bin/env python3
"""A tool that reads and changes the knowledge base, as census.c does: one
line for each object in the conclusions, and the number of objects as the
value of census|objects when the knowledge base has that attribute."""
import os
import sys

here = os.path.dirname(os.path.realpath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "python")]
import wyndrell_guest as wg  # noqa: E402

NAME_MAX = 600
DEPTH_MAX = 32


def count_of(guest, code, name):
    reply = guest.request(code, wg.Text(name))
    return reply.result if reply.status == wg.OK else 0


def children(guest, parent):
    n = 1
    while True:
        reply = guest.request(wg.CHILD, None if parent is None else wg.Text(parent), wg.Number(n),
                              wg.Buffer(NAME_MAX), wg.Number(NAME_MAX))
        if reply.status != wg.OK:
            return
        yield wg.text_of(reply.outputs[2])
        n += 1


def describe(guest, name):
    attributes = count_of(guest, wg.ATTRIBUTE_COUNT, name)
    values = 0
    for i in range(1, attributes + 1):
        reply = guest.request(wg.ATTRIBUTE, wg.Text(name), wg.Number(i), wg.Buffer(NAME_MAX),
                              wg.Number(NAME_MAX))
        if reply.status == wg.OK:
            values += count_of(guest, wg.VALUE_COUNT, name + "|" + wg.text_of(reply.outputs[2]))
    guest.conclude("Census: %s has %d attributes and %d values" % (name, attributes, values))


def walk(guest, parent, depth, seen):
    if depth >= DEPTH_MAX:
        return
    for name in list(children(guest, parent)):
        describe(guest, name)
        seen.append(name)
        walk(guest, name, depth + 1, seen)


def rules(guest):
    """Each rule as the rule listing writes it; its first line here."""
    for n in range(1, guest.request(wg.RULE_COUNT).result + 1):
        reply = guest.request(wg.RULE, wg.Number(n), wg.Buffer(4096), wg.Number(4096))
        if reply.status == wg.OK:
            guest.conclude("Census: " + wg.text_of(reply.outputs[1]).split("\n")[0])


def main():
    try:
        guest = wg.start()
    except wg.ChannelError:
        print("pycensus: run me from Wyndrell", file=sys.stderr)
        return 2
    seen = []
    walk(guest, None, 0, seen)
    rules(guest)
    count = str(len(seen))
    if guest.request(wg.ATTRIBUTE_EXISTS, wg.Text("census|objects")).status == wg.OK:
        while guest.request(wg.REMOVE_VALUE, wg.Text("census|objects"), wg.Number(1)).status == wg.OK:
            pass
        guest.add_value("census|objects", count)
    guest.finish(count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
