"""The end-to-end tests' fixtures: what the build made (from the environment that CTest gives), a
scratch folder for each test whose logs go into the report of a test that fails, and sessions of the
test's own (an X server with a window manager, a headless sway or weston), each ended with the test.

Every test carries a ctest mark with its CTest name, labels and time limit; with --ctest-list=FILE
the collection writes one line a test to FILE instead of running any ("NAME<tab>NODE ID<tab>LABELS
<tab>SECONDS"), and the build registers each line as a CTest test. A test skipped here is left out
there."""

import os
import shutil
import tempfile
import types

import pytest

from harness.processes import log_tails
from harness.wayland import Sway, Weston
from harness.x11 import XSession


def pytest_addoption(parser):
    parser.addoption("--ctest-list", metavar="FILE", help="write the CTest test of each collected test to FILE and run none")


def pytest_configure(config):
    config.addinivalue_line("markers", "ctest(name, labels, timeout): the CTest test that runs this one; {} in the "
                            "name stands for the parameters' id")


def ctest_line(item):
    mark = item.get_closest_marker("ctest")
    if mark is None:
        raise pytest.UsageError(f"{item.nodeid} has no ctest mark")
    name = mark.args[0].replace("{}", item.callspec.id if hasattr(item, "callspec") else "")
    labels = mark.kwargs.get("labels", "e2e")
    timeout = mark.kwargs.get("timeout", 120)
    return f"{name}\t{item.nodeid}\t{labels}\t{timeout}"


def skipped(item):
    for mark in item.iter_markers("skipif"):
        if mark.args and mark.args[0]:
            return True
    return item.get_closest_marker("skip") is not None


def pytest_collection_modifyitems(config, items):
    listing = config.getoption("--ctest-list")
    if listing:
        with open(listing, "w") as out:
            out.writelines(ctest_line(item) + "\n" for item in items if not skipped(item))
        items.clear()


def pytest_collection_finish(session):
    if session.config.getoption("--ctest-list"):
        pytest.exit("listed", returncode=0)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    folder = getattr(item, "scratch_folder", None)
    if report.failed and folder and os.path.isdir(folder):
        report.sections.append(("the logs of the test's programs", log_tails(folder)))


@pytest.fixture(scope="session")
def built():
    """What the build made, as CTest tells it: the program, the stock window of the same layout,
    the watcher of the first frame, the Wayland input, the application id, the folder for the
    pictures the tests take and the folder of the programs with damaged descriptions."""
    names = dict(program="BRIGHTCOLOURS_PROGRAM", plain="BRIGHTCOLOURS_PLAIN_WINDOW", first_frame="BRIGHTCOLOURS_FIRST_FRAME",
                 wayland_input="BRIGHTCOLOURS_WAYLAND_INPUT", app_id="BRIGHTCOLOURS_APP_ID",
                 pictures="BRIGHTCOLOURS_PICTURES", damaged="BRIGHTCOLOURS_DAMAGED")
    missing = [variable for variable in names.values() if not os.environ.get(variable)]
    if missing:
        pytest.fail("CTest gives these, the build's: " + ", ".join(missing))
    return types.SimpleNamespace(**{key: os.environ[variable] for key, variable in names.items()})


@pytest.fixture
def scratch(request):
    """A scratch folder of the test's own; its logs are shown when the test fails, and it goes."""
    folder = tempfile.mkdtemp(prefix="e2e-")
    request.node.scratch_folder = folder
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def x_session(scratch):
    """Makes X sessions (XSession's arguments), each in a folder of the scratch folder; all end with
    the test."""
    sessions = []

    def make(folder="x11", **arguments):
        session = XSession(os.path.join(scratch, folder), **arguments)
        sessions.append(session)
        return session

    yield make
    for session in reversed(sessions):
        session.close()


@pytest.fixture
def openbox(x_session):
    """An X session with openbox on a screen of 1280 by 1024."""
    return x_session(screens=("1280x1024x24",))


@pytest.fixture
def sway(scratch):
    """Makes headless sways (Sway's arguments), each in a folder of the scratch folder."""
    made = []

    def make(folder="wayland", **arguments):
        compositor = Sway(os.path.join(scratch, folder), **arguments)
        made.append(compositor)
        return compositor

    yield make
    for compositor in reversed(made):
        compositor.close()


@pytest.fixture
def weston(scratch):
    compositor = Weston(os.path.join(scratch, "weston"))
    yield compositor
    compositor.close()
