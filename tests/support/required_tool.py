"""The tools that tests run and the files they read, each with the Debian
package that installs it: a test that lacks one ends with one line that
names the package. tests/check_package_lists.py reads these calls to know
what the documented routes must install."""
import os
import shutil
import sys


def required_tool(name, package):
    """The path of NAME (a command, or an absolute path), or the end of the
    test with one line that names PACKAGE."""
    path = shutil.which(name)
    if path is None:
        print("missing tool: %s (install the Debian package %s)" % (name, package))
        sys.exit(1)
    return path


def required_file(path, package):
    """PATH, a file that a tool reads, or the end of the test with one line
    that names PACKAGE."""
    if not os.path.exists(path):
        print("missing file: %s (install the Debian package %s)" % (path, package))
        sys.exit(1)
    return path
