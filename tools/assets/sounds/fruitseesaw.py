"""Sound lengths of the fruit seesaw game: the tutorial's last voice is long enough to be interrupted."""

LENGTHS = {
    "P010:vo_05": 2.0,
}
