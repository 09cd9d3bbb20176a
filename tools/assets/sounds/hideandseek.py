"""Hide and seek's sounds: every key it plays is already in the shared table; the cheer that comes before a
found friend joins the line is long enough to hear."""

KEYS = {}
LENGTHS = {"P007:vo_03": 0.8, "P007:vo_01": 1.5, "P007:vo_02": 1.2}
