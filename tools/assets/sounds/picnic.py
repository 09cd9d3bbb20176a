"""The picnic's sound settings (see gen_sounds.py): the visitors' "full" and "eat" sounds, which the shared
table has no row for, and a walk-in loop that runs until it is stopped."""

KEYS = {name: "full eat" for name in
        ("Boy", "Dragon", "Alien", "Primitive", "Vampire", "Wolf", "Zombie", "Velli")}
LENGTHS = {}
