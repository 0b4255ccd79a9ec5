// The API's description (OpenAPI 3.0): every endpoint, parameter and field of its answers,
// with an example request of each endpoint.
#include "web/service.h"

namespace web {

// Gives out one text shared by all callers. It is written by hand: nothing here derives it from
// the request handlers, so a changed parameter, limit or answer field has to be changed in this
// text too, such as the 1 to 1000 of limit, the 366 days of extremes or the 10,000 points of a
// timeline. An endpoint that serves tides and currents describes its answer by oneOf with two
// schemas, and most of these schemas join a shared head to their own list by allOf, so a field
// added to Head or CurrentHead appears in each schema that refers to it.
const std::string& openApiDocument() {
  // The string is built at the first call and lives until the program ends; the language makes
  // this first construction happen once even when several threads arrive together. The raw string
  // needs its json delimiter: descriptions such as "(default 20)" hold a bracket followed by a
  // quote, which would end a plain raw string. Backslashes stay as written, so \" in the
  // description is JSON's own escape. JSON has no comments, so notes cannot go inside, and each
  // $ref must match a name under components. The nullable keyword belongs to OpenAPI 3.0; version
  // 3.1 writes null as a type instead.
  static const std::string kDocument = R"json({
"openapi": "3.0.3",
"info": {
  "title": "helixor tide service",
  "version": "1.0.0",
  "description": "Tide predictions of the stations the service was started with. Times are ISO 8601, in UTC unless tz names an IANA zone; heights are in the station's units (m or ft) unless units= names m or ft, above the station's mean sea level (a tide table: its chart datum) unless datum= says chart, msl or one of its datums. A subordinate station (a secondary port) is predicted from its reference station's high and low waters and curve with its offsets applied; its answers name the reference station and the method. A current station answers /api/extremes, /api/timeline and /api/tide-table with its speeds along its flood axis (positive in flood, negative in ebb, the mean flow included) in knots unless units= names kn, m/s or cm/s, the directions of flood and ebb in degrees true (towards), and its events (slacks, strongest and weakest flood and ebb); it takes no datum=, and /api/datums refuses it. Stations are those of the catalogues the service was started with, then of the shipped catalogue. The nodal convention of each answer is named in its 'nodal' field. Errors are answered 4xx with {\"error\", \"parameter\"}."
},
"paths": {
  "/api/stations": {
    "get": {
      "summary": "Stations by name or near a position, as `helixor stations --format json` gives them",
      "parameters": [
        {"name": "search", "in": "query", "required": false, "description": "text in the name, locality, region, country, id or aliases (letter case and accents aside); the best matches first", "schema": {"type": "string"}},
        {"name": "near", "in": "query", "required": false, "description": "LAT,LON in degrees north and east: the nearest first (great-circle distance on a sphere of 6371.0088 km)", "schema": {"type": "string"}},
        {"name": "within", "in": "query", "required": false, "description": "no station farther than this from near, km", "schema": {"type": "number", "minimum": 0}},
        {"name": "limit", "in": "query", "required": false, "description": "at most this many stations, 1 to 1000 (default 20)", "schema": {"type": "integer", "minimum": 1, "maximum": 1000}},
        {"name": "kind", "in": "query", "required": false, "description": "tide or current stations only", "schema": {"type": "string", "enum": ["tide", "current"]}},
        {"name": "type", "in": "query", "required": false, "description": "reference or subordinate stations only", "schema": {"type": "string", "enum": ["reference", "subordinate"]}}
      ],
      "x-example": "/api/stations?near=40.7,-74.0&within=30&limit=5",
      "responses": {
        "200": {"description": "The stations found", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Stations"}}}},
        "400": {"$ref": "#/components/responses/Refused"}
      }
    }
  },
  "/api/station": {
    "get": {
      "summary": "A station: its identity, position, zone, units, datums and constants (a current station's: of its speed along the flood axis, with the directions of flood and ebb)",
      "parameters": [
        {"$ref": "#/components/parameters/id"},
        {"$ref": "#/components/parameters/units"}
      ],
      "x-example": "/api/station?id=noaa/8518750",
      "responses": {
        "200": {"description": "The station", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Station"}}}},
        "400": {"$ref": "#/components/responses/Refused"},
        "404": {"$ref": "#/components/responses/Refused"}
      }
    }
  },
  "/api/extremes": {
    "get": {
      "summary": "High and low waters in the open span (from, to), or a current station's slacks, floods and ebbs, as `helixor extremes --format json` gives them",
      "parameters": [
        {"$ref": "#/components/parameters/station"},
        {"name": "from", "in": "query", "required": true, "description": "ISO 8601 time or date (midnight), naive ones in tz", "schema": {"type": "string"}},
        {"name": "to", "in": "query", "required": true, "description": "ISO 8601 time or date; at most 366 days after from", "schema": {"type": "string"}},
        {"$ref": "#/components/parameters/datum"},
        {"$ref": "#/components/parameters/units"},
        {"$ref": "#/components/parameters/tz"}
      ],
      "x-example": "/api/extremes?station=noaa/8518750&from=2024-03-01&to=2024-04-01",
      "x-current-example": "/api/extremes?station=noaa/BOS1113&from=2024-03-01&to=2024-03-08&units=m/s",
      "responses": {
        "200": {"description": "The high and low waters, or a current's events", "content": {"application/json": {"schema": {"oneOf": [{"$ref": "#/components/schemas/Extremes"}, {"$ref": "#/components/schemas/CurrentEvents"}]}}}},
        "400": {"$ref": "#/components/responses/Refused"},
        "404": {"$ref": "#/components/responses/Refused"},
        "422": {"$ref": "#/components/responses/Refused"}
      }
    }
  },
  "/api/timeline": {
    "get": {
      "summary": "Heights, or a current station's speeds, from `from` to `to` every `step`, as `helixor predict --format json` gives them",
      "parameters": [
        {"$ref": "#/components/parameters/station"},
        {"name": "from", "in": "query", "required": true, "description": "ISO 8601 time or date, naive ones in tz", "schema": {"type": "string"}},
        {"name": "to", "in": "query", "required": true, "description": "ISO 8601 time or date, the last point at or before it", "schema": {"type": "string"}},
        {"name": "step", "in": "query", "required": true, "description": "a duration: 30s, 6m, 1h, 1d, 1h30m; at most 10,000 points", "schema": {"type": "string"}},
        {"$ref": "#/components/parameters/datum"},
        {"$ref": "#/components/parameters/units"},
        {"$ref": "#/components/parameters/tz"}
      ],
      "x-example": "/api/timeline?station=noaa/8518750&from=2024-03-01&to=2024-03-02&step=1h",
      "x-current-example": "/api/timeline?station=noaa/BOS1113&from=2024-03-01&to=2024-03-02&step=30m",
      "responses": {
        "200": {"description": "The heights, or a current's speeds", "content": {"application/json": {"schema": {"oneOf": [{"$ref": "#/components/schemas/Timeline"}, {"$ref": "#/components/schemas/CurrentTimeline"}]}}}},
        "400": {"$ref": "#/components/responses/Refused"},
        "404": {"$ref": "#/components/responses/Refused"},
        "422": {"$ref": "#/components/responses/Refused"}
      }
    }
  },
  "/api/tide-table": {
    "get": {
      "summary": "A month's tide table (a current station's: its slacks, floods and ebbs) by the days of the station's zone, as `helixor tide-table --format json` gives it",
      "parameters": [
        {"$ref": "#/components/parameters/station"},
        {"name": "month", "in": "query", "required": true, "description": "YYYY-MM", "schema": {"type": "string", "pattern": "^[0-9]{4}-[0-9]{2}$"}},
        {"$ref": "#/components/parameters/datum"},
        {"$ref": "#/components/parameters/units"},
        {"name": "tz", "in": "query", "required": false, "description": "the table's IANA zone; default the station's, else UTC", "schema": {"type": "string"}}
      ],
      "x-example": "/api/tide-table?station=noaa/8518750&month=2024-03",
      "x-current-example": "/api/tide-table?station=noaa/BOS1113&month=2024-03",
      "responses": {
        "200": {"description": "The days", "content": {"application/json": {"schema": {"oneOf": [{"$ref": "#/components/schemas/TideTable"}, {"$ref": "#/components/schemas/CurrentTable"}]}}}},
        "400": {"$ref": "#/components/responses/Refused"},
        "404": {"$ref": "#/components/responses/Refused"},
        "422": {"$ref": "#/components/responses/Refused"}
      }
    }
  },
  "/api/datums": {
    "get": {
      "summary": "Tidal datums from 19 years of prediction beside the station's published ones, as `helixor datums --format json` gives them; a current station is refused (422)",
      "parameters": [
        {"$ref": "#/components/parameters/station"},
        {"name": "from_year", "in": "query", "required": false, "description": "the first of the 19 years, 1 to 9981 (default 2000)", "schema": {"type": "integer"}},
        {"$ref": "#/components/parameters/units"}
      ],
      "x-example": "/api/datums?station=noaa/8518750",
      "responses": {
        "200": {"description": "The datums", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Datums"}}}},
        "400": {"$ref": "#/components/responses/Refused"},
        "404": {"$ref": "#/components/responses/Refused"},
        "422": {"$ref": "#/components/responses/Refused"}
      }
    }
  },
  "/openapi.json": {
    "get": {
      "summary": "This description",
      "x-example": "/openapi.json",
      "responses": {"200": {"description": "OpenAPI 3.0 JSON", "content": {"application/json": {"schema": {"type": "object"}}}}}
    }
  },
  "/": {
    "get": {
      "summary": "The page: a month's tide table, its curve, today's and the next tide; a current station's month of slacks, floods and ebbs with their speeds and directions",
      "parameters": [
        {"name": "station", "in": "query", "required": false, "description": "the station's id or name", "schema": {"type": "string"}},
        {"name": "search", "in": "query", "required": false, "description": "without station: the stations whose name holds this text, as links", "schema": {"type": "string"}},
        {"name": "near", "in": "query", "required": false, "description": "without station: the stations nearest LAT,LON (degrees north and east), as links", "schema": {"type": "string"}},
        {"name": "month", "in": "query", "required": false, "description": "YYYY-MM; default this month in the station's zone", "schema": {"type": "string"}},
        {"$ref": "#/components/parameters/datum"},
        {"$ref": "#/components/parameters/units"},
        {"$ref": "#/components/parameters/tz"}
      ],
      "x-example": "/?station=noaa/8518750&month=2024-03",
      "responses": {"200": {"description": "HTML", "content": {"text/html": {"schema": {"type": "string"}}}}}
    }
  }
},
"components": {
  "parameters": {
    "id": {"name": "id", "in": "query", "required": true, "description": "the station's id (noaa/8518750) or its name where one station alone has it", "schema": {"type": "string"}},
    "station": {"name": "station", "in": "query", "required": true, "description": "the station's id (noaa/8518750) or its name where one station alone has it", "schema": {"type": "string"}},
    "datum": {"name": "datum", "in": "query", "required": false, "description": "heights above: chart (the station's chart datum), msl (mean sea level) or one of its datums (a level: MLLW, MLW, MSL, LAT, ...); default mean sea level, a tide table's the chart datum where the station names one; a subordinate station's heights are above its chart datum only; refused for a current station", "schema": {"type": "string"}},
    "units": {"name": "units", "in": "query", "required": false, "description": "a tide station's heights: m or ft (0.3048 m); a current station's speeds: kn (1852 m an hour), m/s or cm/s; default the station's", "schema": {"type": "string", "enum": ["m", "ft", "kn", "m/s", "cm/s"]}},
    "tz": {"name": "tz", "in": "query", "required": false, "description": "IANA zone of the times in and out (Europe/London); default UTC", "schema": {"type": "string"}}
  },
  "responses": {
    "Refused": {"description": "The request is refused", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Error"}}}}
  },
  "schemas": {
    "Error": {"type": "object", "required": ["error"], "properties": {
      "error": {"type": "string", "description": "why, in words"},
      "parameter": {"type": "string", "description": "the query parameter at fault"},
      "candidates": {"type": "array", "description": "for a name several stations have: each of them", "items": {"type": "object", "required": ["id", "name"], "properties": {
        "id": {"type": "string"}, "name": {"type": "string"}}}}}},
    "Stations": {"type": "object", "required": ["query", "distance", "positions", "sources", "stations"], "properties": {
      "query": {"type": "object", "description": "the query as read: search, near [lat, lon], within_km, limit"},
      "distance": {"type": "string", "description": "how distances are measured"},
      "positions": {"type": "string", "description": "the positions' convention"},
      "sources": {"type": "array", "items": {"type": "string"}, "description": "the catalogues searched, in order"},
      "stations": {"type": "array", "items": {"type": "object", "required": ["id", "name", "kind", "type", "latitude", "longitude", "distance_km", "source", "reference"], "properties": {
        "id": {"type": "string"},
        "name": {"type": "string"},
        "locality": {"type": "string"}, "region": {"type": "string"}, "country": {"type": "string"},
        "kind": {"type": "string", "enum": ["tide", "current"]},
        "type": {"type": "string", "enum": ["reference", "subordinate"]},
        "latitude": {"type": "number", "nullable": true, "description": "degrees north"},
        "longitude": {"type": "number", "nullable": true, "description": "degrees east"},
        "distance_km": {"type": "number", "nullable": true, "description": "from near, km to the metre"},
        "match": {"type": "string", "description": "how the text matched"},
        "source": {"type": "string", "description": "the catalogue it is in"},
        "attribution": {"type": "string"}, "licence": {"type": "string"}, "licence_url": {"type": "string"},
        "reference": {"type": "string", "nullable": true, "description": "a subordinate's reference station"}}}}}},
    "Head": {"type": "object", "required": ["station", "units", "datum", "time_zone", "nodal", "pace", "without_nodal_rule"], "properties": {
      "station": {"type": "string", "description": "the station's name, else its id"},
      "units": {"type": "string", "description": "of the heights: m or ft"},
      "datum": {"type": "string", "description": "what the heights are above: MSL or the datum's name"},
      "time_zone": {"type": "string", "description": "the IANA zone of the times, or UTC"},
      "nodal": {"type": "string", "description": "the nodal convention of f and u: formulas, satellites, omit or fixed"},
      "pace": {"type": "string", "description": "the pace of u and f: every, daily, interval or yearly (each UT calendar year's u and f at its middle; the default under the formulas)"},
      "without_nodal_rule": {"type": "array", "items": {"type": "string"}, "description": "constituents without a rule of u and f under the formulas (taken with f = 1, u = 0)"},
      "reference_station": {"type": "string", "description": "a subordinate station's reference station (its name, else its id)"},
      "method": {"type": "string", "description": "a subordinate's: how its heights are made from its reference's (the offsets applied)"}}},
    "Extreme": {"type": "object", "required": ["time", "height", "type"], "properties": {
      "time": {"type": "string", "description": "ISO 8601 with the zone's offset, to the second"},
      "height": {"type": "number", "description": "in units, above datum"},
      "type": {"type": "string", "enum": ["high", "low"]}}},
    "Extremes": {"allOf": [{"$ref": "#/components/schemas/Head"}, {"type": "object", "required": ["extremes"], "properties": {
      "extremes": {"type": "array", "items": {"$ref": "#/components/schemas/Extreme"}}}}]},
    "Timeline": {"allOf": [{"$ref": "#/components/schemas/Head"}, {"type": "object", "required": ["heights"], "properties": {
      "heights": {"type": "array", "items": {"type": "object", "required": ["time", "height"], "properties": {
        "time": {"type": "string", "description": "ISO 8601 with the zone's offset"},
        "height": {"type": "number", "description": "in units, above datum"}}}}}}]},
    "TideTable": {"allOf": [{"$ref": "#/components/schemas/Head"}, {"type": "object", "required": ["days"], "properties": {
      "days": {"type": "array", "items": {"type": "object", "required": ["date", "extremes"], "properties": {
        "date": {"type": "string", "description": "YYYY-MM-DD in the zone (an event's time to the nearest minute)"},
        "extremes": {"type": "array", "items": {"$ref": "#/components/schemas/Extreme"}}}}}}}]},
    "CurrentHead": {"type": "object", "required": ["station", "kind", "units", "flood_direction", "ebb_direction", "mean_flow", "direction", "time_zone", "nodal"], "properties": {
      "station": {"type": "string", "description": "the station's name, else its id"},
      "kind": {"type": "string", "enum": ["current"]},
      "units": {"type": "string", "enum": ["kn", "m/s", "cm/s"], "description": "of the speeds"},
      "flood_direction": {"type": "number", "description": "the direction of the flood, degrees true, towards"},
      "ebb_direction": {"type": "number", "description": "the direction of the ebb, degrees true, towards"},
      "mean_flow": {"type": "number", "description": "the mean flow along the flood axis, in units, positive in flood; included in every speed"},
      "direction": {"type": "string", "description": "the directions' convention: degrees true, towards"},
      "time_zone": {"type": "string", "description": "the IANA zone of the times, or UTC"},
      "nodal": {"type": "string", "description": "the nodal convention of f and u"}}},
    "CurrentEvent": {"type": "object", "required": ["time", "speed", "direction", "type"], "properties": {
      "time": {"type": "string", "description": "ISO 8601 with the zone's offset, to the second"},
      "speed": {"type": "number", "description": "along the flood axis, in units: positive in flood, negative in ebb, 0 at slack"},
      "direction": {"type": "number", "nullable": true, "description": "of the flow, degrees true, towards: the flood's or the ebb's; null at slack"},
      "type": {"type": "string", "enum": ["slack_before_flood", "max_flood", "min_flood", "slack_before_ebb", "max_ebb", "min_ebb"]}}},
    "CurrentEvents": {"allOf": [{"$ref": "#/components/schemas/CurrentHead"}, {"type": "object", "required": ["events"], "properties": {
      "events": {"type": "array", "items": {"$ref": "#/components/schemas/CurrentEvent"}}}}]},
    "CurrentTimeline": {"allOf": [{"$ref": "#/components/schemas/CurrentHead"}, {"type": "object", "required": ["speeds"], "properties": {
      "speeds": {"type": "array", "items": {"type": "object", "required": ["time", "speed", "direction"], "properties": {
        "time": {"type": "string", "description": "ISO 8601 with the zone's offset"},
        "u": {"type": "number", "description": "a rotary current's: the east component, in units"},
        "v": {"type": "number", "description": "a rotary current's: the north component, in units"},
        "speed": {"type": "number", "description": "a reversing current's: along the flood axis, positive in flood; a rotary current's: the magnitude of (u, v)"},
        "direction": {"type": "number", "description": "of the flow, degrees true, towards"}}}}}}]},
    "CurrentTable": {"allOf": [{"$ref": "#/components/schemas/CurrentHead"}, {"type": "object", "required": ["days"], "properties": {
      "days": {"type": "array", "items": {"type": "object", "required": ["date", "events"], "properties": {
        "date": {"type": "string", "description": "YYYY-MM-DD in the zone (an event's time to the nearest minute)"},
        "events": {"type": "array", "items": {"$ref": "#/components/schemas/CurrentEvent"}}}}}}}]},
    "Datums": {"type": "object", "required": ["station", "units", "reference", "z0", "nodal", "from_year", "to_year", "datums"], "properties": {
      "station": {"type": "string", "description": "the station's name, else its id"},
      "units": {"type": "string", "description": "m or ft"},
      "reference": {"type": "string", "description": "what every height is above: the station datum (a subordinate's: its chart datum)"},
      "reference_station": {"type": "string", "description": "a subordinate station's reference station"},
      "method": {"type": "string", "description": "a subordinate's: how its heights are made"},
      "z0": {"type": "number", "description": "mean sea level above the station datum"},
      "nodal": {"type": "string", "description": "the nodal convention"},
      "pace": {"type": "string", "description": "the pace of u and f: every, daily, interval or yearly"},
      "without_nodal_rule": {"type": "array", "items": {"type": "string"}, "description": "constituents without a rule of u and f under the formulas"},
      "from_year": {"type": "integer", "description": "the first year of the prediction"},
      "to_year": {"type": "integer", "description": "its last year"},
      "datums": {"type": "array", "items": {"type": "object", "required": ["name", "computed", "published"], "properties": {
        "name": {"type": "string", "enum": ["MHHW", "MHW", "MTL", "MSL", "MLW", "MLLW", "HAT", "LAT"]},
        "computed": {"type": "number", "description": "from the prediction, above the station datum"},
        "published": {"type": "number", "nullable": true, "description": "the station's own, or null"}}}}}},
    "Station": {"type": "object", "required": ["id", "name", "kind", "type", "latitude", "longitude", "timezone", "units", "nodal", "z0", "datums", "constituents"], "properties": {
      "id": {"type": "string", "description": "as its source gives it"},
      "name": {"type": "string", "description": "may be empty"},
      "kind": {"type": "string", "enum": ["tide", "current"]},
      "type": {"type": "string", "enum": ["reference", "subordinate"]},
      "latitude": {"type": "number", "nullable": true, "description": "degrees north"},
      "longitude": {"type": "number", "nullable": true, "description": "degrees east"},
      "timezone": {"type": "string", "description": "IANA name, or UTC"},
      "units": {"type": "string", "description": "of its heights: m or ft; a current station's, of its speeds: kn, m/s or cm/s (a hydraulic current's constants: the record's knots squared)"},
      "flood_direction": {"type": "number", "description": "a current station's: the direction of the flood, degrees true, towards"},
      "ebb_direction": {"type": "number", "description": "a current station's: the direction of the ebb, degrees true, towards"},
      "mean_flow": {"type": "number", "description": "a current station's: its mean flow along the flood axis, in units, positive in flood"},
      "direction": {"type": "string", "description": "a current station's directions' convention: degrees true, towards"},
      "nodal": {"type": "string", "description": "the convention its constants were made with"},
      "z0": {"type": "number", "description": "mean sea level above the station datum"},
      "datums": {"type": "object", "additionalProperties": {"type": "number"}, "description": "name to height above the station datum"},
      "constituents": {"type": "array", "items": {"type": "object", "required": ["name", "amplitude", "phase"], "properties": {
        "name": {"type": "string"},
        "amplitude": {"type": "number", "description": "in units"},
        "phase": {"type": "number", "description": "Greenwich phase lag, degrees"}}}}}}
  }
}
}
)json";
  // A reference to the static string, so a call copies nothing and the result stays valid for
  // callers that keep it.
  return kDocument;
}

}  // namespace web
