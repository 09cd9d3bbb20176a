"""The tent game's sounds: every key it plays is already in the shared table; only lengths are its own."""

KEYS = {}
# The voice lines run about as long as their steps' openings.
LENGTHS = {"P005:vo_01": 1.5, "P005:vo_02": 1.5, "P005:vo_03": 1.5, "P005:vo_04": 1.5}
