"""Sound lengths of the bonfire game: the step-4 intro voice runs 2 s before the mode buttons come in."""

LENGTHS = {
    "P011:vo_2": 2.0,
}
