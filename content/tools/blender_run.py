"""Starts the calling content script again inside Blender in background mode, for the scripts that build
models (make_models.py, make_arenas.py): run with plain Python, they hand their own arguments on to it."""
import os
import subprocess
import sys


def script_arguments():
    """The script's own arguments, whether Python or Blender (after its "--") started it."""
    return sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else sys.argv[1:]


def run_in_blender(script, argv):
    """Runs script under `blender -b` with argv and exits with Blender's status."""
    command = ["blender", "-b", "--factory-startup", "--python", os.path.abspath(script), "--"] + argv
    # Blender takes its Python library from the first python3 on the PATH; a private interpreter (pyenv, a
    # virtualenv) running this script would hide the system's, and its numpy, from it.
    env = dict(os.environ)
    if os.path.realpath(sys.prefix) != "/usr":
        env["PATH"] = os.pathsep.join(p for p in env.get("PATH", "").split(os.pathsep)
                                      if not os.path.realpath(p).startswith(os.path.realpath(sys.prefix)))
    try:
        sys.exit(subprocess.call(command, env=env))
    except FileNotFoundError:
        sys.exit(f"{os.path.basename(script)}: Blender is not installed (apt-get install blender python3-numpy)")
