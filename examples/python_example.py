# examples/python_example.py: V0 + u and f for a year, f of M2 over a nodal cycle.
import numpy as np
import helixor

# V0 + u (V0 at 0 h of the start, u at the middle) and f for 2025, at 53.5 degrees north.
year = helixor.arguments("2025/01/01", "2025/12/31", latitude=53.5)
for name, v0u, f in zip(year["name"], year["v0_plus_u"], year["f"]):
    if name in ("M2", "S2", "K1", "O1"):
        print(f"{name:3} V0+u = {v0u:8.3f} deg   f = {f:.4f}")

# f of M2 over one nodal cycle of 18.61 years, a value a day, in one call.
days = np.arange("2025-01-01", "2043-08-12", dtype="datetime64[D]")
m2 = helixor.node_factors(days, "M2")
print(f"M2: f from {m2['f'].min():.4f} to {m2['f'].max():.4f} over {len(days)} days")
try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed: no plot")
else:
    plt.plot(days, m2["f"][:, 0])
    plt.ylabel("f of M2")
    plt.savefig("m2-nodal-cycle.png")
    print("plot saved in m2-nodal-cycle.png")
