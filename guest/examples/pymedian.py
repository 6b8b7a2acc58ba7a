#!/usr/bin/env python3
"""A function guest that stays running: the median of the arguments that are
numbers, as median.c computes it. Wyndrell starts it at the first call and
sends it every later call on the same channel. With no number among the
arguments the result is empty, which the rule reads as unknown."""
import os
import sys

here = os.path.dirname(os.path.realpath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "python")]
import wyndrell_guest as wg  # noqa: E402


def median(guest):
    numbers = []
    for argument in guest.arguments:
        try:
            numbers.append(float(argument))
        except ValueError:
            pass
    if not numbers:
        return ""
    numbers.sort()
    middle = len(numbers) // 2
    value = numbers[middle] if len(numbers) % 2 else (numbers[middle - 1] + numbers[middle]) / 2
    return "%g" % value


def main():
    try:
        wg.serve(median)
    except wg.ChannelError:
        print("pymedian: run me from Wyndrell", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
