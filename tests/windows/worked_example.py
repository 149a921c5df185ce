"""The worked posting example of tests/support/worked_example.h (the C++
tests' own copy) for the Python scripts: its string pieces and separator
line put together."""
import pathlib
import re


def worked_example(source, name):
    header = (pathlib.Path(source) / "tests/support/worked_example.h").read_text()
    body = re.search(r"inline const std::string " + name + r" =(.*?);", header, re.S).group(1)
    pieces = re.findall(r'"((?:[^"\\]|\\.)*)"|(kSeparatorLine)', body)
    return b"".join(b"*" * 74 if separator else text.encode().decode("unicode_escape").encode("latin-1")
                    for text, separator in pieces)
