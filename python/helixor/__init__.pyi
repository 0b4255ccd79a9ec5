# Types of the helixor package, for editors and type checkers; the functions are those of
# the compiled module helixor._helixor, documented there.
import datetime
import os
from typing import Any, Literal, Sequence, Union

import numpy as np
import numpy.typing as npt

__version__: str
DATA_DIR: str

class Error(Exception): ...

class DataFileError(Error, OSError): ...

class StationFileError(Error, ValueError): ...

class DataHalt(DataFileError): ...

Satellites = Literal["latitude-factors", "omit", "fixed-factors"]
# The same conventions by the batch commands' --nodal names ("formulas": yearly() only).
Nodal = Literal["satellites", "omit", "fixed"]
YearlyNodal = Literal["satellites", "omit", "fixed", "formulas"]
# A date or an instant: datetime.date and datetime.datetime (naive means UTC),
# numpy.datetime64, "YYYY/MM/DD" or "YYYY-MM-DD" text, or a Julian day.
Date = Union[datetime.date, np.datetime64, str, float, int]
Instants = Union[Date, Sequence[Date], npt.NDArray[Any]]
Constituents = Union[str, Sequence[str], None]
Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

def julian_day(when: Instants) -> npt.NDArray[np.float64]: ...
AnalysisNodal = Literal["satellites", "omit", "fixed", "formulas"]
def analyse(
    times: Instants,
    heights: npt.ArrayLike | None = None,
    latitude: float | None = None,
    constituents: Union[Literal["auto"], str, Sequence[str]] = "auto",
    nodal: AnalysisNodal = "satellites",
    trend: bool = False,
    infer: bool = False,
    rayleigh: float = 1.0,
    name: str | None = None,
    longitude: float | None = None,
    data: Path | None = None,
    u: npt.ArrayLike | None = None,
    v: npt.ArrayLike | None = None,
    units: str | None = None,
) -> dict[str, Any]: ...
def elements(
    start: Date, end: Date, satellites: Satellites | None = None, nodal: Nodal | None = None
) -> dict[str, Any]: ...
def arguments(
    start: Date | Sequence[Date],
    end: Date | Sequence[Date],
    latitude: float | Sequence[float] | None = None,
    satellites: Satellites | None = None,
    data: Path | None = None,
    nodal: Nodal | None = None,
) -> dict[str, Any]: ...
def arguments_at(
    times: Instants,
    latitude: float | None = None,
    nodal: Nodal | None = None,
    satellites: Satellites | None = None,
    constituents: Constituents = None,
    data: Path | None = None,
) -> dict[str, Any]: ...
def yearly(
    from_year: int,
    to_year: int,
    nodal: YearlyNodal | None = None,
    latitude: float | None = None,
    constituents: Constituents = None,
    data: Path | None = None,
) -> dict[str, Any]: ...
def compare(
    date: Date, latitude: float, constituents: Constituents = None, data: Path | None = None
) -> dict[str, Any]: ...
# out: a pair (f, u) of float64 arrays of the result's shape, written and returned.
Out = Union[tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]], None]

def node_factors(
    when: Instants,
    constituents: Constituents = None,
    threads: int | None = None,
    out: Out = None,
) -> dict[str, Any]: ...
def node_factors_at_node(
    N: npt.ArrayLike,
    constituents: Constituents = None,
    threads: int | None = None,
    out: Out = None,
) -> dict[str, Any]: ...

# Prediction from a station's harmonic constants.
PredictionNodal = Literal["formulas", "satellites", "omit", "fixed"]
Pace = Literal["every", "daily", "interval", "yearly"]

class SkippedConstituentWarning(UserWarning): ...

Units = Literal["m", "ft"]

class Station:
    def __init__(
        self,
        record: dict[str, Any],
        strict: bool = False,
        data: Path | None = None,
        reference: "Station | None" = None,
        units: Units | None = None,
    ) -> None: ...
    @property
    def name(self) -> str: ...
    @property
    def kind(self) -> str: ...
    @property
    def current(self) -> dict[str, Any] | None: ...
    @property
    def id(self) -> str: ...
    @property
    def latitude(self) -> float | None: ...
    @property
    def longitude(self) -> float | None: ...
    @property
    def timezone(self) -> str: ...
    @property
    def units(self) -> str: ...
    @property
    def z0(self) -> float: ...
    @property
    def chart_datum(self) -> str | None: ...
    @property
    def reference(self) -> str | None: ...
    @property
    def datums(self) -> dict[str, float]: ...
    @property
    def nodal(self) -> str | None: ...
    @property
    def format(self) -> str: ...
    @property
    def constituents(self) -> list[dict[str, Any]]: ...
    @property
    def skipped(self) -> list[dict[str, Any]]: ...

def read_station(
    path: Path,
    strict: bool = False,
    data: Path | None = None,
    reference: Station | None = None,
    units: Units | None = None,
) -> Station: ...
def read_tcd(
    path: Path, station: str, strict: bool = False, data: Path | None = None
) -> Station: ...
def tcd_stations(path: Path, data: Path | None = None) -> list[dict[str, Any]]: ...
def installed_tcd_files() -> list[str]: ...
def find_station(
    query: str | Path,
    catalogues: Sequence[Path] | None = None,
    strict: bool = False,
    data: Path | None = None,
) -> Station: ...
def search_stations(
    text: str | None = None,
    near: tuple[float, float] | None = None,
    within_km: float | None = None,
    limit: int = 20,
    kind: Literal["tide", "current"] | None = None,
    type: Literal["reference", "subordinate"] | None = None,
    catalogues: Sequence[Path] | None = None,
    data: Path | None = None,
) -> list[dict[str, Any]]: ...
def near_stations(
    latitude: float,
    longitude: float,
    within_km: float | None = None,
    limit: int = 10,
    catalogues: Sequence[Path] | None = None,
    data: Path | None = None,
) -> list[dict[str, Any]]: ...
def predict(
    station: Station,
    times: Instants,
    nodal: PredictionNodal | None = None,
    pace: Pace | None = None,
    datum: str | None = None,
    threads: int | None = 1,
) -> npt.NDArray[np.float64]: ...
def predict_grid(
    station: Station,
    start: Date,
    end: Date,
    step_minutes: float,
    nodal: PredictionNodal | None = None,
    pace: Pace | None = None,
    datum: str | None = None,
    threads: int | None = 1,
) -> dict[str, Any]: ...
def extremes(
    station: Station,
    start: Date,
    end: Date,
    nodal: PredictionNodal | None = None,
    pace: Pace | None = None,
    datum: str | None = None,
    ripple: float | None = None,
) -> dict[str, Any]: ...
def predict_current(
    station: Station,
    times: Any,
    nodal: PredictionNodal | None = None,
    pace: Pace | None = None,
    units: str | None = None,
) -> dict[str, Any]: ...
def current_events(
    station: Station,
    start: Date,
    end: Date,
    nodal: PredictionNodal | None = None,
    pace: Pace | None = None,
    units: str | None = None,
) -> dict[str, Any]: ...
def datums(
    station: Station,
    from_year: int = 2000,
    years: int = 19,
    nodal: PredictionNodal | None = None,
    pace: Pace | None = None,
    datum: str | None = None,
    mean_step_hours: float = 1.0,
) -> dict[str, Any]: ...
