"""The main map's sound lengths: the buildings' spoken names last long enough to outlast a short walk."""

LENGTHS = {"P101:p%03d_name" % n: 1.5 for n in list(range(1, 12)) + [31]}
