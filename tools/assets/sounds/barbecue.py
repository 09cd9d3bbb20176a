"""The barbecue's sound settings (see gen_sounds.py): the grill sounds run until stopped and, asked for every
frame, sound one at a time; so does the brush's swish, which is asked for every frame the brush works."""

LOOPING = {"P003:sfx_09", "P003:sfx_11"}
SELF_EXCLUSIVE = {"P003:sfx_08", "P003:sfx_09", "P003:sfx_11"}
LENGTHS = {"P003:sfx_08": 0.15, "P003:sfx_09": 2.0, "P003:sfx_11": 2.0}
