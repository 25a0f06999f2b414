"""The same 40 settings for every program of the side-by-side benchmark.

Writes a model source for qbmodel (40 items with Chinese names), the argument
list of a dialog --menu with 40 entries, and a Kconfig with 40 choices, so that
each program shows content of the same size.
"""
import json
import sys
from pathlib import Path

COUNT = 40
NAMES = ["打印质量", "进纸方式", "撕纸位置", "打印浓度", "西文字体", "中文字体", "字符间距",
         "行距设定", "页长设定", "左边界", "右边界", "上边界", "下边界", "代码页", "国际字符",
         "打印方向", "缓冲区", "节能方式", "等待时间", "蜂鸣器", "纸厚设定", "双向校正",
         "自动换行", "自动回车", "零字形", "字符宽度", "字符高度", "打印速度", "纸张尺寸",
         "打印份数", "接口方式", "波特率", "数据位", "校验位", "停止位", "流控制", "语言",
         "仿真方式", "图形方向", "页面模式"]
VALUES = [["关", "开"], ["自动", "手动", "默认"], ["低", "中", "高", "最高"]]


def settings():
    """(name, values) for each of the 40 settings."""
    assert len(NAMES) == COUNT
    return [(name, VALUES[i % len(VALUES)]) for i, name in enumerate(NAMES)]


def model_source():
    """The qbmodel source of the benchmark model: 40 items with Chinese names."""
    lines = ['printerName = "QB-BENCH"', 'modeName = "CODEX"', "prologue = '\\e@'", ""]
    for i, (name, values) in enumerate(settings()):
        lines += ["[[item]]", f'label = "s{i}"', f'displayName = "{name}"',
                  f'helpText = "设置{name}。这是第 {i + 1} 个设置。"', "values = ["]
        lines += [f"  {{ displayName = \"{v}\", command = '\\e~{i:02d}{k}' }}," for k, v in enumerate(values)]
        lines += ["]", ""]
    return "\n".join(lines)


def dialog_args():
    """The arguments of a dialog --menu with the 40 settings and their first values."""
    args = ["--menu", "打印机设置", "25", "80", "17"]
    for i, (name, values) in enumerate(settings()):
        args += [f"{i + 1:02d}", f"{name}  {values[0]}"]
    return args


def kconfig():
    """A Kconfig of 40 choices with the same prompts and values."""
    lines = ['mainmenu "打印机设置"', ""]
    for i, (name, values) in enumerate(settings()):
        lines += ["choice", f'\tprompt "{name}"', ""]
        lines += [f'config S{i}_{k}\n\tbool "{v}"\n' for k, v in enumerate(values)]
        lines += ["endchoice", ""]
    return "\n".join(lines)


if __name__ == "__main__":
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "bench.toml").write_text(model_source() + "\n", encoding="utf-8")
    (out / "dialog.json").write_text(json.dumps(dialog_args(), ensure_ascii=False), encoding="utf-8")
    (out / "Kconfig").write_text(kconfig(), encoding="utf-8")
