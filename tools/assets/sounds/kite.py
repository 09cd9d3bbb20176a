"""The kite workshop's and the kite-flying scene's sound lengths: the voices run about 1.5 s, and the flying
scene's voice outlasts Velli's 2.33 s walk, since the game finishes when it ends."""

LENGTHS = {
    "P001:vo_01": 1.5, "P001:vo_02": 1.5, "P001:vo_03": 1.5, "P001:vo_04": 1.5, "P001:vo_05": 1.5,
    "P001:vo_06": 1.5, "P001:vo_07": 4.0,
}
