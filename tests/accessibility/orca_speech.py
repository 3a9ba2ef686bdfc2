#!/usr/bin/python3
"""What the Orca screen reader says as its user works the main window by keyboard alone.

Run by atspi-walk, which starts Orca before the program. Each step is done with real keys
(xdotool); what Orca spoke is taken from its debug transcript once it has ended, and each
utterance is given to the step during which it was spoken. Prints the steps with what was
heard; exits 1 and says why when something a listener needs was not said.
"""
import datetime
import os
import re
import signal
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_walk as walk  # noqa: E402

# Orca 43 writes "SPEECH OUTPUT: 'text'{...}", Orca 48 "SPEECH OUTPUT: 'text' {...}".
SPOKEN = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*)' ?\{")
# (what was done, when it began, what must be heard: each a pattern that one utterance matches
# whole, as Orca 43 and Orca 48 say it)
steps = []


def step(what, expected):
    time.sleep(1.5)  # what the step before made Orca say is said by now
    steps.append((what, datetime.datetime.now().time(), expected))


def stop_orca():
    """Ends Orca as its user does, so that its transcript is written out whole."""
    pid = int(os.environ["ORCA_PID"])
    os.kill(pid, signal.SIGINT)
    for _ in range(150):
        if not os.path.exists(f"/proc/{pid}") or open(f"/proc/{pid}/stat").read().split()[2] == "Z":
            return True
        time.sleep(0.1)
    return False


def heard():
    """Orca's utterances, with when each was spoken."""
    said = []
    with open(os.environ["ORCA_TRANSCRIPT"], encoding="utf-8", errors="replace") as transcript:
        for line in transcript:
            match = SPOKEN.match(line)
            if match:
                said.append((datetime.time.fromisoformat(match.group(1)), match.group(2).strip()))
    return said


def wait_for_orca():
    """Orca is on the accessibility bus, listening, before the first key: a screen reader
    that is still starting hears nothing."""
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(300):
        if any(app is not None and app.name.lower() == "orca" for app in desktop):
            time.sleep(2)  # it registers, then loads its scripts
            return True
        time.sleep(0.2)
    return False


def main():
    if not wait_for_orca():
        walk.problems.append("Orca never showed on the accessibility bus")
    app = walk.application()
    console = walk.window_named(app, "Sonarith Ver. 1.50")
    if console is None:
        sys.exit("the main window did not show")
    walk.give_focus("Sonarith Ver. 1.50")

    step("type Mary into Data Entry, Tab away and Shift+Tab back",
         [r"Enter Data Here\. Digit string: 4 1 9 7\.?"])
    walk.type_text("Mary")
    walk.key("Tab")
    walk.key("shift+Tab")

    step("Tab to the Attack slider", [r"Attack slider 10\b.*", r"Percent of the tone's duration\."])
    walk.focus_on(console, "Attack", pyatspi.ROLE_SLIDER)

    step("press Up on it", [r"15%?"])
    walk.key("Up")

    step("Tab to the Hold slider", [r"Hold slider 30\b.*"])
    walk.key("Tab")

    step("Tab on to the wave forms, none chosen yet", [r"Wave form in use: Sine\.?"])
    walk.focus_on(console, "Sine", pyatspi.ROLE_RADIO_BUTTON)

    step("Tab to the frequency of digit 3, type 432 and Return, Shift+Tab away and Tab back",
         [r"Frequency of digit 3 text\.", r"432( selected\.)?"])
    walk.focus_on(console, "Frequency of digit 3")
    walk.key("ctrl+a")
    walk.type_text("432")
    walk.key("Return")
    walk.key("shift+Tab")
    walk.key("Tab")

    step("open the numerology calculator, answer No to the Y question, Tab to the total",
         [r"Total read only text\.", r"21 / 3( selected\.)?"])
    walk.focus_on(console, "Numerology", pyatspi.ROLE_PUSH_BUTTON)
    walk.key("space")
    question = walk.window_named(app, "Y Character")
    if question is not None:
        walk.give_focus("Y Character")
        walk.focus_on(question, "No", pyatspi.ROLE_PUSH_BUTTON)
        walk.key("space")
    calculator = walk.window_named(app, "Numerology Calculator")
    if calculator is None:
        walk.problems.append("the numerology calculator did not open")
    else:
        walk.give_focus("Numerology Calculator")
        walk.focus_on(calculator, "Total")
        step("Tab on to the digit counts",
             [r".*Vowels: 1 once; 1 in all\. Consonants: 4 once, 7 once, 9 once; 3 in all\. "
              r"Total: 1 once, 4 once, 7 once, 9 once; 4 in all\..*"])
        walk.focus_on(calculator, "Digit counts")
        step("Escape closes the calculator", [])
        walk.key("Escape")

    problems = list(walk.problems)
    time.sleep(1.5)
    if not stop_orca():
        problems.append("Orca did not end")
    said = heard()
    for i, (what, began, expected) in enumerate(steps):
        ended = steps[i + 1][1] if i + 1 < len(steps) else datetime.time.max
        during = [text for at, text in said if began <= at < ended]
        walk.say(f"{what}:")
        for text in during:
            walk.say(f"  \"{text}\"")
        for pattern in expected:
            if not any(re.fullmatch(pattern, text) for text in during):
                problems.append(f"{what}: Orca said nothing like \"{pattern}\"")
    for problem in problems:
        walk.say(f"PROBLEM: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
