#!/usr/bin/python3
# quillarbridge_settings: printer settings as code. Runs "qbmodel apply --json"
# on the managed host, so a model file's wanted values reach every port and
# are saved only when every port received them.

DOCUMENTATION = r"""
module: quillarbridge_settings
short_description: Apply printer settings from a Quillarbridge model file to printer ports
description:
  - Sets the wanted values in a model file (a profile first, then the settings
    in order, as C(qbmodel apply) does), sends the command stream to every port
    when they differ from the values the file stores, and saves the file only
    when every port received the whole stream.
  - Reports C(changed) only when settings were sent. Check mode sends and
    changes nothing and says what would change; diff mode shows the items
    before and after.
options:
  model:
    description: The model file on the managed host (*.STA, *.GAP or *.STE).
    type: path
    required: true
  settings:
    description: ITEM=VALUE pairs, applied in order after the profile.
    type: list
    elements: str
    default: []
  profile:
    description: A profile (TOML, as qbmodel show --profile writes it) on the managed host.
    type: path
  defaults:
    description: Give every item its default value first.
    type: bool
    default: false
  ports:
    description: Ports to send to (LPT1, COM2, cups:QUEUE, socket://HOST:PORT, ...).
    type: list
    elements: str
    required: true
  force:
    description: Send even when the values are those already stored.
    type: bool
    default: false
  program:
    description: The program the model file is for, when its name does not say.
    type: str
    choices: [bootdesk, livedsk]
  jobs:
    description: How many ports to send to at once (qbmodel's default is 4).
    type: int
  executable:
    description: The qbmodel program; found on the PATH when not given.
    type: path
"""

EXAMPLES = r"""
- name: Office printers as the profile says
  quillarbridge_settings:
    model: /var/lib/quillarbridge/QB2480C.STA
    profile: /etc/quillarbridge/office.toml
    settings: ["打印质量=草稿"]
    ports: [cups:Office_1, cups:Office_2]
"""

RETURN = r"""
result:
  description: unchanged, would apply, applied or failed.
  type: str
  returned: always
changes:
  description: The items whose values change, each with item, before and after.
  type: list
  returned: always
ports:
  description: Each port with sent, and bytes or error.
  type: list
  returned: always
saved:
  description: Whether the model file now holds the new values.
  type: bool
  returned: always
"""

import json

from ansible.module_utils.basic import AnsibleModule


def command_of(module, params):
    """The qbmodel apply command line for the task's parameters (no shell)."""
    qbmodel = params["executable"] or module.get_bin_path("qbmodel", required=True)
    cmd = [qbmodel, "apply", "--json"]
    if params["profile"]:
        cmd += ["--from", params["profile"]]
    if params["defaults"]:
        cmd.append("--defaults")
    if params["force"]:
        cmd.append("--force")
    if params["program"]:
        cmd += ["--program", params["program"]]
    if params["jobs"] is not None:
        cmd += ["--jobs", str(params["jobs"])]
    if module.check_mode:
        cmd.append("--check")
    for port in params["ports"]:
        cmd += ["--port", port]
    # After "--" a file name or setting that starts with "-" is not an option.
    return cmd + ["--", params["model"]] + params["settings"]


def listing(changes, side):
    """The changed items on one side, a line each, for diff mode."""
    lines = []
    for c in changes:
        value = c[side] if c[side] is not None else "(off the chain)"
        lines.append("%s: %s\n" % (c["item"], value))
    return "".join(lines)


def failure_message(report, stderr):
    """The ports that failed with their reasons, else qbmodel's own words."""
    failed = ["%s: %s" % (p["port"], p["error"]) for p in report.get("ports", []) if not p["sent"]]
    if failed:
        return "; ".join(failed)
    return report.get("error") or stderr.strip() or "qbmodel apply failed"


def main():
    module = AnsibleModule(
        argument_spec=dict(
            model=dict(type="path", required=True),
            settings=dict(type="list", elements="str", default=[]),
            profile=dict(type="path"),
            defaults=dict(type="bool", default=False),
            ports=dict(type="list", elements="str", required=True),
            force=dict(type="bool", default=False),
            program=dict(type="str", choices=["bootdesk", "livedsk"]),
            jobs=dict(type="int"),
            executable=dict(type="path"),
        ),
        supports_check_mode=True,
    )
    if not module.params["ports"]:
        module.fail_json(msg="ports must name at least one port")
    cmd = command_of(module, module.params)
    rc, out, err = module.run_command(cmd)
    try:
        report = json.loads(out)
    except ValueError:
        module.fail_json(msg=err.strip() or "qbmodel apply gave no report", rc=rc, cmd=cmd)
    result = dict(
        changed=report["result"] == "would apply" if module.check_mode else report["sent"],
        result=report["result"],
        changes=report["changes"],
        ports=report["ports"],
        saved=report["saved"],
        rc=rc,
    )
    if module._diff:
        result["diff"] = dict(
            before=listing(report["changes"], "before"), after=listing(report["changes"], "after")
        )
    if rc != 0:
        # Ports that did receive the stream were changed even though the run failed.
        result["changed"] = any(p["sent"] for p in report["ports"])
        module.fail_json(msg=failure_message(report, err), stderr=err, **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
