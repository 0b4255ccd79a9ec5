"""The helixor / orbitron suite's tidal arguments in Python (see help(helixor._helixor))."""

from helixor import _helixor
from helixor._helixor import (
    DATA_DIR,
    DataFileError,
    DataHalt,
    Error,
    SkippedConstituentWarning,
    Station,
    StationFileError,
    __version__,
    analyse,
    arguments,
    arguments_at,
    compare,
    current_events,
    datums,
    elements,
    extremes,
    find_station,
    julian_day,
    node_factors,
    near_stations,
    node_factors_at_node,
    predict,
    predict_current,
    predict_grid,
    read_station,
    read_tcd,
    installed_tcd_files,
    tcd_stations,
    search_stations,
    yearly,
)

__doc__ = _helixor.__doc__
__all__ = [
    "DATA_DIR",
    "DataFileError",
    "DataHalt",
    "Error",
    "SkippedConstituentWarning",
    "Station",
    "StationFileError",
    "analyse",
    "arguments",
    "arguments_at",
    "compare",
    "current_events",
    "datums",
    "elements",
    "extremes",
    "find_station",
    "julian_day",
    "node_factors",
    "near_stations",
    "node_factors_at_node",
    "predict",
    "predict_current",
    "predict_grid",
    "read_station",
    "read_tcd",
    "installed_tcd_files",
    "tcd_stations",
    "search_stations",
    "yearly",
]

# The functions are the package's own, for help() and the editors.
for _function in (analyse, arguments, arguments_at, compare, current_events, datums, elements,
                  extremes, find_station, julian_day, near_stations, node_factors,
                  node_factors_at_node, predict, predict_current, predict_grid, read_station,
                  read_tcd, installed_tcd_files, tcd_stations, search_stations, yearly):
    _function.__module__ = __name__
del _function
Station.__module__ = __name__
