"""The fishing game's sound lengths: voices long enough to be heard out, the river a long loop-free bed."""

LENGTHS = {
    "P002:vo_01": 1.5,
    "P002:vo_02": 1.5,
    "P002:vo_03": 1.5,
    "P002:vo_04": 1.5,
    "P002:sfx_11": 2.0,
}
