"""Sound lengths of the butterfly game: a 2 s intro voice before the countdown, and the spawning loop."""

LENGTHS = {"P006:vo_01": 2.0, "P006:sfx_05": 1.0}
LOOPING = {"P006:sfx_05"}
