"""Hide and seek's sounds: every key it plays is already in the shared table at its usual length."""

KEYS = {}
LENGTHS = {}
