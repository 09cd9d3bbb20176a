"""Sound lengths of the bonfire game: the step-4 intro voice runs 2 s before the mode buttons come in; the songs
and their silent hold tracks last as long as the song loop's turns."""

LENGTHS = {
    "P011:vo_2": 2.0,
    "P011:BGM01": 31.947,
    "P011:BGM02": 32.0,
    "P011:BGM03": 36.0,
    "P011:guitar_hold1": 31.947,
    "P011:guitar_hold2": 32.0,
    "P011:guitar_hold3": 36.0,
}
