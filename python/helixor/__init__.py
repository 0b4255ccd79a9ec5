"""The helixor / orbitron suite's tidal arguments in Python (see help(helixor._helixor))."""

from helixor import _helixor
from helixor._helixor import (
    DATA_DIR,
    DataFileError,
    DataHalt,
    __version__,
    arguments,
    arguments_at,
    compare,
    elements,
    julian_day,
    node_factors,
    node_factors_at_node,
    yearly,
)

__doc__ = _helixor.__doc__
__all__ = [
    "DATA_DIR",
    "DataFileError",
    "DataHalt",
    "arguments",
    "arguments_at",
    "compare",
    "elements",
    "julian_day",
    "node_factors",
    "node_factors_at_node",
    "yearly",
]

# The functions are the package's own, for help() and the editors.
for _function in (arguments, arguments_at, compare, elements, julian_day, node_factors,
                  node_factors_at_node, yearly):
    _function.__module__ = __name__
del _function
