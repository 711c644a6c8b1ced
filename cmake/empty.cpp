// Placeholder source for a library whose folders hold no code yet.
