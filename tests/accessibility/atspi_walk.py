#!/usr/bin/python3
"""Walks the running program's windows as a screen reader sees them, through AT-SPI.

Checks that every control Tab can reach, and every read-only result field, has a name; walks
the main window and the numerology calculator with the keyboard alone (Tab, Space, Escape,
typed keys through xdotool) and prints, step by step, the role and name of the control that
has the focus. Exits 1 and says why when a control is silent or a step goes wrong.
"""
import os
import subprocess
import sys
import time

import pyatspi

SKIP_INSIDE = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE}
problems = []


def say(line):
    print(line, flush=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    time.sleep(0.25)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    time.sleep(0.25)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(600):  # two minutes: a sanitized build starts slowly on a busy machine
        for app in desktop:
            if app is not None and app.name == "Sonarith":
                return app
        time.sleep(0.2)
    sys.exit("the program never showed on the accessibility bus")


def windows(app):
    """The program's windows on the screen; none once the program has ended."""
    try:
        return [w for w in app if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)]
    except Exception:  # the bus says the application no longer exists
        return []


def window_named(app, title, timeout=10):
    """The program's window titled title, or whose title starts with it when title ends with
    '*'."""
    end = time.time() + timeout
    while time.time() < end:
        for window in windows(app):
            if window.name == title or (title.endswith("*") and window.name.startswith(title[:-1])):
                return window
        time.sleep(0.2)
    return None


def give_focus(title):
    """What a window manager does for a window that opens: the keyboard goes to it."""
    pattern = f"^{title[:-1]}" if title.endswith("*") else f"^{title}$"
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", pattern,
                    "windowfocus", "--sync"],
                   check=True, timeout=10)
    time.sleep(0.5)


def open_window(app, parent, button, title):
    """Presses button in parent by keyboard; the window that opens, its names checked."""
    if not focus_on(parent, button, pyatspi.ROLE_PUSH_BUTTON):
        return None
    key("space")
    window = window_named(app, title)
    if window is None:
        problems.append(f"\"{button}\" opened no window \"{title}\"")
        return None
    give_focus(title)
    check_names(window)
    return window


def controls(node):
    """Every object under node, not descending into the cells of tables and lists."""
    for child in node:
        if child is None:
            continue
        yield child
        if child.getRole() not in SKIP_INSIDE:
            yield from controls(child)


def describe(node):
    return f"{node.getRoleName()} \"{node.name}\""


def check_names(window):
    for node in controls(window):
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        focusable = states.contains(pyatspi.STATE_FOCUSABLE)
        result = node.getRole() == pyatspi.ROLE_TEXT and not states.contains(pyatspi.STATE_EDITABLE)
        if (focusable or result) and not node.name.strip():
            problems.append(f"{window.name}: a {node.getRoleName()} without a name"
                            f" (its description: \"{node.description}\")")


def focused(window):
    for node in controls(window):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def tab_walk(window, limit=120):
    """Tab from the control that has the focus until the focus comes back to it."""
    first = focused(window)
    if first is None:
        problems.append(f"{window.name}: nothing has the focus")
        return []
    order = [first]
    say(f"  {describe(first)}")
    for _ in range(limit):
        key("Tab")
        now = focused(window)
        if now is None:
            problems.append(f"{window.name}: Tab left no control with the focus")
            break
        if now == first:
            break
        order.append(now)
        say(f"  {describe(now)}")
    else:
        problems.append(f"{window.name}: Tab never came back to where it started")
    # A button a mouse can press now, the keyboard can reach.
    for node in controls(window):
        states = node.getState()
        if (node.getRole() == pyatspi.ROLE_PUSH_BUTTON and states.contains(pyatspi.STATE_SHOWING)
                and states.contains(pyatspi.STATE_FOCUSABLE)
                and states.contains(pyatspi.STATE_SENSITIVE) and node not in order):
            problems.append(f"{window.name}: Tab never reaches the {describe(node)}")
    return order


def focus_on(window, name, role=None):
    """Tabs until the control called name has the focus."""
    for _ in range(120):
        now = focused(window)
        if now is not None and now.name.strip() == name and (role is None or now.getRole() == role):
            return now
        key("Tab")
    problems.append(f"{window.name}: Tab never reached \"{name}\"")
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return ""


def calculator_keys(window):
    """Types a number into the math calculator and presses Reduce; the result is what a reader
    hears once the focus is back on the calculator."""
    if not focus_on(window, "Calculator: 0"):
        return
    type_text("1234")
    now = focused(window)
    say(f"  typed 1234: {describe(now) if now else 'nothing in focus'}")
    if focus_on(window, "Reduce", pyatspi.ROLE_PUSH_BUTTON):
        key("space")
        now = focused(window)
        say(f"  Reduce pressed: {describe(now) if now else 'nothing in focus'}")
        if now is None or now.name != "Calculator: 127":
            problems.append("the result of Reduce was not told")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp"
    app = application()
    console = window_named(app, "Sonarith Ver. 1.50")
    if console is None:
        sys.exit("the main window did not show")
    check_names(console)
    say("The main window, in Tab order:")
    tab_walk(console)

    say("The tone catalogue:")
    grids = [n for n in controls(console) if n.getRole() == pyatspi.ROLE_TABLE]
    if not grids:
        problems.append("the main window has no table")
    for grid in grids:
        table = grid.queryTable()
        titles = [table.getColumnHeader(c).name if table.getColumnHeader(c) else ""
                  for c in range(table.nColumns)]
        say(f"  {grid.name}: {table.nRows} rows, columns {', '.join(titles)}")
        if table.nRows == 0 or not all(t.strip() for t in titles):
            problems.append(f"the table \"{grid.name}\" does not tell its rows and column titles")

    say("Type a name, play it, open the numerology calculator:")
    if focus_on(console, "Data Entry", pyatspi.ROLE_TEXT):
        key("ctrl+a")
        type_text("MARY")
        time.sleep(0.5)
        tone = [n for n in controls(console)
                if n.name.strip() == "Tone Entry" and n.getRole() == pyatspi.ROLE_TEXT]
        say(f"  Tone Entry reads \"{text_of(tone[0]) if tone else '?'}\"")
    if focus_on(console, "Play", pyatspi.ROLE_PUSH_BUTTON):
        key("space")
        say("  Play pressed")
        # The digit heard is the Tone Entry's selection, as a reader follows it.
        heard = []
        end = time.time() + 2.5
        while time.time() < end and tone:
            text = tone[0].queryText()
            if text.getNSelections() > 0:
                start, stop = text.getSelection(0)
                digit = text.getText(start, stop)
                if digit and (not heard or heard[-1] != (start, digit)):
                    heard.append((start, digit))
            time.sleep(0.03)
        say("  selected while it plays: " + " ".join(d for _, d in heard))
        if [d for _, d in heard[:4]] != list("4197"):
            problems.append("the digits heard were not selected in the Tone Entry one by one")
    if focus_on(console, "Stop Play", pyatspi.ROLE_PUSH_BUTTON):
        key("space")
        say("  Stop Play pressed")
    if focus_on(console, "Numerology", pyatspi.ROLE_PUSH_BUTTON):
        key("space")
    calculator = window_named(app, "Numerology Calculator")
    # A name with a Y asks first whether the Y is a vowel.
    question = window_named(app, "Y Character", timeout=3)
    if question is not None:
        give_focus("Y Character")
        check_names(question)
        say("The Y question, in Tab order:")
        tab_walk(question)
        if focus_on(question, "No", pyatspi.ROLE_PUSH_BUTTON):
            key("space")
            say("  No pressed: the Y is a consonant")
    if calculator is None:
        problems.append("the numerology calculator did not open")
    else:
        give_focus("Numerology Calculator")
        check_names(calculator)
        say("The numerology calculator, in Tab order:")
        tab_walk(calculator)
        say("Its totals:")
        for node in controls(calculator):
            if node.getRole() == pyatspi.ROLE_TEXT and node.name.strip() in (
                    "Vowel total", "Total", "Consonant total"):
                say(f"  {node.name}: {text_of(node)}")
        say("Export its report:")
        if open_window(app, calculator, "Export", "Save As") is not None:
            report = os.path.join(folder, "mary.rtf")
            key("ctrl+a")
            type_text(report)
            key("Return")
            for _ in range(50):
                if os.path.exists(report):
                    break
                time.sleep(0.2)
            if os.path.exists(report):
                say(f"  {os.path.basename(report)} written")
            else:
                problems.append("the numerology report was not exported")
            give_focus("Numerology Calculator")
        key("Escape")
        time.sleep(0.5)
        if window_named(app, "Numerology Calculator", timeout=1) is not None:
            problems.append("Escape did not close the numerology calculator")

    give_focus("Sonarith Ver. 1.50")
    say("Load a settings file that breaks off:")
    with open(os.path.join(folder, "broken.tns"), "w") as broken:
        broken.write("1\r\nMARY\r\n")
    if open_window(app, console, "Load", "Load Tone Settings") is not None:
        key("ctrl+a")
        type_text(os.path.join(folder, "broken.tns"))
        key("Return")
        box = window_named(app, "Sonarith")
        if box is None:
            problems.append("no message said the file could not be loaded; windows: "
                            + ", ".join(f"{w.getRoleName()} {w.name!r}" for w in windows(app)))
        else:
            say(f"  the message box reads: \"{box.description}\"")
            if "broken.tns" not in box.description:
                problems.append("the message box's text is not its description")
            give_focus("Sonarith")
            key("Return")
        give_focus("Sonarith Ver. 1.50")
    for button, title in (("Calculator", "Math Calculator"), ("Data", "Maintain Tone Database")):
        window = open_window(app, console, button, title)
        if window is not None:
            say(f"{title}, in Tab order:")
            tab_walk(window)
            if title == "Math Calculator":
                calculator_keys(window)
            key("Escape")
            time.sleep(0.5)
            if window_named(app, title, timeout=1) is not None:
                problems.append(f"Escape did not close \"{title}\"")
            give_focus("Sonarith Ver. 1.50")
    help_window = open_window(app, console, "Help", "Sonarith Help*")
    if help_window is not None:
        say(f"Help opens: \"{help_window.name}\"")
        give_focus("Sonarith Ver. 1.50")

    say("Exit:")
    if focus_on(console, "Exit", pyatspi.ROLE_PUSH_BUTTON):
        key("space")
        # Now and then the donation window asks first.
        donation = window_named(app, "Kindlyware - Good Karma for All of Us.", timeout=3)
        if donation is not None:
            give_focus("Kindlyware - Good Karma for All of Us.")
            check_names(donation)
            if focus_on(donation, "Exit", pyatspi.ROLE_PUSH_BUTTON):
                key("space")
        for _ in range(50):
            if not windows(app):
                break
            time.sleep(0.2)
        else:
            problems.append("the program did not end")
        say("  the program ended")

    for problem in problems:
        say(f"PROBLEM: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
