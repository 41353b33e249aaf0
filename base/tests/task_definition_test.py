#!/usr/bin/env python3
"""Reads back the Task Scheduler definitions the program builds with Python's own XML parser
and checks every field: trigger, days, time, catch-up, privileges, logon type, instances, the
command with its quoted arguments, the working folder. Usage: task_definition_test.py TOOL"""
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}
PROGRAM = r"C:\Program Files\Brimvault & co\Brimvault.exe"
SETTINGS = r"C:\Users\Zoé <moi>\Réglages\Brimvault.ini"
FOLDER = "C:\\Program Files\\Brimvault & co\\"
USER = r"PC\Zoé"
DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: {got!r}, expected {expected!r}")


def text(root, path):
    found = root.find(path, NS)
    return None if found is None else found.text


def definition(tool, schedule, catch_up):
    out = subprocess.run([tool, schedule, "1" if catch_up else "0", PROGRAM, SETTINGS, FOLDER, USER,
                          "Sauvegarde « Travail » & co"], capture_output=True, check=True)
    return ET.fromstring(out.stdout.decode("utf-8"))


def check_common(root, name, catch_up):
    check(f"{name} root", root.tag, "{%s}Task" % NS["t"])
    check(f"{name} source", text(root, "t:RegistrationInfo/t:Source"), "Brimvault")
    check(f"{name} description", text(root, "t:RegistrationInfo/t:Description"), "Sauvegarde « Travail » & co")
    principals = root.findall("t:Principals/t:Principal", NS)
    check(f"{name} principals", len(principals), 1)
    principal = principals[0]
    check(f"{name} user", text(principal, "t:UserId"), USER)
    check(f"{name} logon type", text(principal, "t:LogonType"), "InteractiveToken")
    check(f"{name} run level", text(principal, "t:RunLevel"), "HighestAvailable")
    check(f"{name} actions context", root.find("t:Actions", NS).get("Context"), principal.get("id"))
    check(f"{name} instances", text(root, "t:Settings/t:MultipleInstancesPolicy"), "IgnoreNew")
    check(f"{name} start when available", text(root, "t:Settings/t:StartWhenAvailable"),
          "true" if catch_up else "false")
    check(f"{name} battery", text(root, "t:Settings/t:DisallowStartIfOnBatteries"), "false")
    check(f"{name} enabled", text(root, "t:Settings/t:Enabled"), "true")
    execs = root.findall("t:Actions/t:Exec", NS)
    check(f"{name} actions", len(execs), 1)
    check(f"{name} command", text(execs[0], "t:Command"), '"' + PROGRAM + '"')
    check(f"{name} arguments", text(execs[0], "t:Arguments"), f'/backup /quiet /settings "{SETTINGS}"')
    check(f"{name} working folder", text(execs[0], "t:WorkingDirectory"), FOLDER)


def main(tool):
    for catch_up in (True, False):
        root = definition(tool, "daily 02:00", catch_up)
        check_common(root, "daily", catch_up)
        triggers = list(root.find("t:Triggers", NS))
        check("daily triggers", [t.tag.split("}")[1] for t in triggers], ["CalendarTrigger"])
        check("daily start", text(triggers[0], "t:StartBoundary"), "2026-12-18T02:00:00")
        check("daily interval", text(triggers[0], "t:ScheduleByDay/t:DaysInterval"), "1")
        check("daily no week", triggers[0].find("t:ScheduleByWeek", NS), None)

    root = definition(tool, "weekly lun,mer,dim 21:45", True)
    check_common(root, "weekly", True)
    trigger = root.find("t:Triggers/t:CalendarTrigger", NS)
    check("weekly start", text(trigger, "t:StartBoundary"), "2026-12-18T21:45:00")
    days = [d.tag.split("}")[1] for d in trigger.find("t:ScheduleByWeek/t:DaysOfWeek", NS)]
    check("weekly days", days, ["Monday", "Wednesday", "Sunday"])
    check("weekly interval", text(trigger, "t:ScheduleByWeek/t:WeeksInterval"), "1")
    check("weekly no day schedule", trigger.find("t:ScheduleByDay", NS), None)

    root = definition(tool, "weekly mon,tue,wed,thu,fri,sat,sun 00:05", False)
    days = [d.tag.split("}")[1] for d in root.find("t:Triggers/t:CalendarTrigger/t:ScheduleByWeek/t:DaysOfWeek", NS)]
    check("every day of the week", days, DAYS)

    root = definition(tool, "logon", True)
    check_common(root, "logon", True)
    triggers = list(root.find("t:Triggers", NS))
    check("logon triggers", [t.tag.split("}")[1] for t in triggers], ["LogonTrigger"])
    check("logon user", text(triggers[0], "t:UserId"), USER)
    check("logon no start time", triggers[0].find("t:StartBoundary", NS), None)

    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
