#!/usr/bin/env python3
"""A function guest: the mean of the arguments that are numbers, as
average.c computes it. With no number among them the result is empty, which
the rule reads as unknown."""
import os
import sys

here = os.path.dirname(os.path.realpath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "python")]
import wyndrell_guest as wg  # noqa: E402


def main():
    try:
        guest = wg.start()
    except wg.ChannelError:
        print("pyavg: run me from Wyndrell", file=sys.stderr)
        return 2
    numbers = []
    for argument in guest.arguments:
        try:
            numbers.append(float(argument))
        except ValueError:
            pass
    guest.finish("%g" % (sum(numbers) / len(numbers)) if numbers else "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
